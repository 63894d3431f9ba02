#include "client/core/url_parts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velto {
namespace {

using ::testing::ElementsAre;

TEST(URLParts, SplitsWithoutResolving) {
  const auto file = URLParts::split("file:///work/a%20b.md");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->scheme, "file");
  EXPECT_EQ(file->host, "");
  EXPECT_EQ(file->path, "/work/a%20b.md");
  EXPECT_EQ(file->query, std::nullopt);

  const auto relative = URLParts::split("work/a.md");
  ASSERT_TRUE(relative);
  EXPECT_EQ(relative->scheme, std::nullopt);
  EXPECT_EQ(relative->host, std::nullopt);
  EXPECT_EQ(relative->path, "work/a.md");

  const auto link = URLParts::split("velto://work?post=x#");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->host, "work");
  EXPECT_EQ(link->path, "");
  EXPECT_EQ(link->query, "post=x");
  EXPECT_EQ(link->fragment, "");

  const auto full = URLParts::split("https://u:p@[::1]:8443/x");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->user, "u");
  EXPECT_EQ(full->password, "p");
  EXPECT_EQ(full->host, "[::1]");

  for (const char* bad : {"a b", "https://h:80x/", "https://[::1/", "1x:/y", "caf\u00e9", "a|b"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(URLParts::split(bad), std::nullopt);
  }
}

TEST(URLParts, PercentDecodedRefusesBrokenEscapesAndNonUTF8) {
  EXPECT_EQ(percentDecoded("a%2Fb+c%41"), "a/b+cA");
  EXPECT_EQ(percentDecoded("%4"), std::nullopt);
  EXPECT_EQ(percentDecoded("%zz"), std::nullopt);
  EXPECT_EQ(percentDecoded("%FF"), std::nullopt);
}

TEST(URLParts, QueryItemsKeepOrderAndTellNoValueApart) {
  EXPECT_THAT(
      queryItems("a=1&&b&c=&d=%zz&e%=2"),
      ElementsAre(URLQueryItem{"a", "1"}, URLQueryItem{"b", std::nullopt}, URLQueryItem{"c", ""},
                  URLQueryItem{"d", std::nullopt}, URLQueryItem{"e%", "2"}));
  EXPECT_TRUE(queryItems("").empty());
}

}  // namespace
}  // namespace velto
