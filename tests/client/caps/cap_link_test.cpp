/*
 * Checks which link texts CapLink lets through, by running one table through both of its entry
 * points. opens answers yes or no, and openable must hold a value for exactly the same texts, so
 * the two can't drift apart. An absent link isn't openable.
 */
#include "client/caps/cap_link.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(CapLink, OpensHttpsAndTheAppsOwnSchemesOnly) {
  // Whitespace at the start, inside or at the end refuses a link; nothing is trimmed here, so a
  // caller with padded text has to trim it first.
  const struct {
    const char* link;
    bool opens;
  } cases[] = {
      {"https://velto.app/c/1", true},
      {"https://velto.app/c/1?x=1#y", true},
      {"velto://caps/1", true},
      {"velto-debug://caps/1", true},
      // Schemes as written, in lower case; an app link names something.
      {"HTTPS://velto.app/c/1", false},
      {"Velto-Debug://caps/1", false},
      {"velto:", false},
      {"https://0x7f.1/c/1", false},
      {"http://velto.app/c/1", false},
      {"javascript:alert(1)", false},
      {"data:text/html,hi", false},
      {"file:///etc/passwd", false},
      {"https:///no-host", false},
      {"https:no-host", false},
      {"//velto.app/c/1", false},
      {"/caps/1", false},
      {" https://velto.app/c/1", false},
      {"https://velto.app/a b", false},
      {"https://velto.app/\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(CapLink::opens(c.link), c.opens);
    EXPECT_EQ(CapLink::openable(std::string(c.link)).has_value(), c.opens);
  }
  EXPECT_EQ(CapLink::openable(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace velto
