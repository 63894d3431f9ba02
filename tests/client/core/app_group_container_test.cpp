#include "client/core/app_group_container.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace velto {
namespace {

// Sets environment variables for one scope and puts the old values back.
class ScopedEnvironment {
 public:
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(AppGroupContainer, FoldersFollowXDGAndIgnoreRelativePaths) {
  struct Case {
    std::string name;
    const char* data;
    const char* cache;
    const char* home;
    std::optional<std::string> support;
    std::optional<std::string> caches;
  };
  const Case cases[] = {
      {"XDG set", "/x/data", "/x/cache", "/home/p", "/x/data", "/x/cache"},
      {"XDG unset", nullptr, nullptr, "/home/p", "/home/p/.local/share", "/home/p/.cache"},
      {"XDG relative is ignored", "data", "", "/home/p", "/home/p/.local/share", "/home/p/.cache"},
      {"nothing usable", nullptr, nullptr, "relative", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", c.data);
    environment.set("XDG_CACHE_HOME", c.cache);
    environment.set("HOME", c.home);
    const auto text = [](const std::optional<std::filesystem::path>& p) {
      return p ? std::optional<std::string>(p->string()) : std::nullopt;
    };
    EXPECT_EQ(text(AppGroupContainer::applicationSupport()), c.support);
    EXPECT_EQ(text(AppGroupContainer::caches()), c.caches);
    EXPECT_EQ(text(AppGroupContainer::container()),
              c.support ? std::optional(*c.support + "/velto-app-group") : std::nullopt);
  }
}

TEST(AppGroupContainer, ATestRootHoldsEveryFolder) {
  AppGroupContainer::setRootForTesting("/tmp/root");
  EXPECT_EQ(AppGroupContainer::applicationSupport(), "/tmp/root/Application Support");
  EXPECT_EQ(AppGroupContainer::caches(), "/tmp/root/Caches");
  EXPECT_EQ(AppGroupContainer::container(), "/tmp/root/Group");
  AppGroupContainer::setRootForTesting(std::nullopt);
  EXPECT_NE(AppGroupContainer::container(), "/tmp/root/Group");
}

}  // namespace
}  // namespace velto
