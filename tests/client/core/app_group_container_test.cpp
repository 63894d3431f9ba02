/*
 * Checks where AppGroupContainer places the support, cache, container and documents folders: from
 * environment variables, from a user-dirs.dirs file, or under a root set for testing. The
 * environment cases change the variables through a ScopedEnvironment and ask again each time, so
 * an answer remembered from an earlier call would fail them. The test root outlasts the call that
 * sets it and has to be cleared again.
 */
#include "client/core/app_group_container.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace velto {
namespace {

TEST(AppGroupContainer, FoldersFollowXDGAndIgnoreRelativePaths) {
  struct Case {
    std::string name;
    const char* data;
    const char* cache;
    const char* home;
    std::optional<std::string> support;
    std::optional<std::string> caches;
  };
  // An empty or relative XDG value counts as unset and falls back to a folder under HOME. A
  // relative HOME is no use either, and then there is no folder at all.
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
    // The container is a folder inside the support folder, so /x/data gives
    // /x/data/velto-app-group, and no support folder means no container.
    EXPECT_EQ(text(AppGroupContainer::container()),
              c.support ? std::optional(*c.support + "/velto-app-group") : std::nullopt);
  }
}

TEST(AppGroupContainer, ATestRootHoldsEveryFolder) {
  AppGroupContainer::setRootForTesting("/tmp/root");
  EXPECT_EQ(AppGroupContainer::applicationSupport(), "/tmp/root/Application Support");
  EXPECT_EQ(AppGroupContainer::caches(), "/tmp/root/Caches");
  EXPECT_EQ(AppGroupContainer::container(), "/tmp/root/Group");
  EXPECT_EQ(AppGroupContainer::documents(), "/tmp/root/Documents");
  // Later tests in the same process would otherwise get folders under /tmp/root.
  AppGroupContainer::setRootForTesting(std::nullopt);
  EXPECT_NE(AppGroupContainer::container(), "/tmp/root/Group");
}

TEST(AppGroupContainer, DocumentsComeFromTheUserDirsFileElseHome) {
  struct Case {
    std::string name;
    std::optional<std::string> userDirs;
    std::optional<std::string> documents;
  };
  // A leading $HOME is replaced by the variable's value, so "$HOME/Papiere" gives /home/p/Papiere.
  const Case cases[] = {
      {"no file", std::nullopt, "/home/p/Documents"},
      {"under home", "# made by xdg-user-dirs\nXDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n",
       "/home/p/Papiere"},
      {"absolute", "XDG_DOCUMENTS_DIR=\"/data/docs\"\n", "/data/docs"},
      {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/p"},
      {"relative is ignored", "XDG_DOCUMENTS_DIR=\"docs\"\n", "/home/p/Documents"},
      {"another key only", "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n", "/home/p/Documents"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so no file written for an earlier one is found.
    TempFolder config;
    if (c.userDirs) (void)config.file("user-dirs.dirs", *c.userDirs);
    ScopedEnvironment environment;
    environment.set("HOME", "/home/p");
    environment.set("XDG_CONFIG_HOME", config.path().c_str());
    const auto documents = AppGroupContainer::documents();
    EXPECT_EQ(documents ? std::optional(documents->string()) : std::nullopt, c.documents);
  }
  // Without HOME the result is nullopt, not a relative path.
  ScopedEnvironment environment;
  environment.set("HOME", nullptr);
  EXPECT_EQ(AppGroupContainer::documents(), std::nullopt);
}

}  // namespace
}  // namespace velto
