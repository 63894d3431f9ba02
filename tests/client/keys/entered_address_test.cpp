/*
 * Runs isEnteredServerAddress over a table of texts with the verdict expected for each. An http or
 * https scheme in either letter case plus a host is enough, and credentials, a port, an IPv6
 * literal or punycode do no harm. Leading blanks, control characters and the numeric host 0x7f.1
 * are refused.
 */
#include "client/keys/entered_address.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(EnteredAddress, IsHttpOrHttpsWithAHost) {
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"https://mcp.example.com/sse", true},
      {"http://localhost:8080/mcp", true},
      {"HTTPS://Hooks.Example.com/T0/B1?x=y", true},
      {"https://user:pw@ex.com", true},
      {"https://[::1]:9/", true},
      {"https://xn--bcher-kva.example/", true},
      // A host only in its ASCII form.
      {"https://b\xC3\xBC" "cher.example/", false},
      {"ftp://ex.com", false},
      {"ex.com/path", false},
      {"https://", false},
      {"https:///path", false},
      {"https://:443/", false},
      {"https://ex.com/\n", false},
      {"https://ex.com/\t", false},
      {"https://ex.com/a\x7f", false},
      {"https://0x7f.1/", false},
      {"\n", false},
      {"  https://ex.com", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isEnteredServerAddress(c.text), c.accepted);
  }
}

}  // namespace
}  // namespace velto
