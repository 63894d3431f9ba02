/*
 * Runs isSitePath over a table: one leading slash is needed, a second slash or a backslash right
 * after it is refused, and so are the control characters tried.
 */
#include "client/core/site_path.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

TEST(SitePath, KeepsOnlyPathsThatStayOnTheServersOrigin) {
  const struct {
    // One case has a NUL inside, so its length of 4 must be kept.
    std::string path;
    bool kept;
  } cases[] = {
      {"/", true},
      {"/agents/computer/1?tab=work#top", true},
      {"/a//b", true},
      {"/a\\b", true},
      {"/caf\u00e9", true},
      {"", false},
      {"agents", false},
      {" /agents", false},
      {"//evil.example/x", false},
      {"/\\evil.example", false},
      {"https://evil.example/", false},
      {"/\t/evil.example", false},
      {"/a\nb", false},
      {std::string("/a\0b", 4), false},
      {"/a\u0085b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(isSitePath(c.path), c.kept);
  }
}

}  // namespace
}  // namespace velto
