/*
 * Runs MemoryLinks::web over a table of texts and expects either the same text back or nullopt, so
 * that only absolute http and https links with a host open.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/memory/memory_links.h"

namespace velto {
namespace {

TEST(MemoryLinks, OpensOnlyWebLinksWithAHost) {
  const struct {
    std::string text;
    bool opens;
  } cases[] = {
      {"https://example.com/a?b=1#c", true},
      {"HTTP://Example.com", true},
      {"hTtPs://user:pw@example.com:8443/p%20q", true},
      {"https://[2001:db8::1]/x", true},
      {"ftp://example.com/file", false},
      {"mailto:ada@example.com", false},
      {"velto://open/x", false},
      {"https:///no-host", false},
      {"https:", false},
      {"//example.com/relative", false},
      {"example.com", false},
      {"https://exa mple.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\xC3\xA9", false},
      {"https://example.com/%zz", false},
      {"https://example.com:80a/", false},
      {"https://example.com/<x>", false},
      {"1https://example.com", false},
      {"https://example.com/" + std::string(3980, 'p'), true},
      {"https://example.com/" + std::string(3981, 'p'), false},
  };
  // The longest link that opens has 4,000 characters, 20 of prefix and 3,980 of path; one more is
  // refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    const auto link = MemoryLinks::web(c.text);
    if (c.opens) {
      EXPECT_EQ(link, c.text);
    } else {
      EXPECT_EQ(link, std::nullopt);
    }
  }
  EXPECT_EQ(MemoryLinks::web(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace velto
