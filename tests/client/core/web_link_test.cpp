/*
 * Checks which texts webLink accepts as links to open, and how that answer shifts with the rule
 * set passed in. One table runs each text through five variants, from strict https to any web
 * scheme, the app's own schemes and plain pages. An accepted link comes back as an optional
 * holding the text, and a refused one as an empty optional.
 */
#include "client/core/web_link.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

TEST(WebLink, VariantsTable) {
  struct Rules {
    bool https, httpsAnyCase, webAnyCase, httpsOrApp, httpsPage;
  };
  const struct {
    const char* text;
    Rules opens;
  } cases[] = {
      {"https://accounts.example.com/o/auth?x=1", {true, true, true, true, false}},
      {"https://ex.com", {true, true, true, true, true}},
      {"https://ex.com/a#top", {true, true, true, true, false}},
      {"https://ex.com/a?", {true, true, true, true, false}},
      {"HTTPS://ex.com/", {false, true, true, false, false}},
      {"http://ex.com/", {false, false, true, false, false}},
      {"HTTP://ex.com/", {false, false, true, false, false}},
      {"velto://auth/handoff?code=x", {false, false, false, true, false}},
      {"velto-debug:place", {false, false, false, true, false}},
      {"velto:", {false, false, false, false, false}},
      {"VELTO://auth", {false, false, false, false, false}},
      {"https:///path", {false, false, false, false, false}},
      {"https:path", {false, false, false, false, false}},
      {"/relative/path", {false, false, false, false, false}},
      {"//ex.com/a", {false, false, false, false, false}},
      {"javascript:alert(1)", {false, false, false, false, false}},
      {"ftp://ex.com/", {false, false, false, false, false}},
      {"https://ex.com/\x01", {false, false, false, false, false}},
      {"https://ex.com/a b", {false, false, false, false, false}},
      {"", {false, false, false, false, false}},
      // Hosts a browser refuses or reads as another address.
      {"https://256.0.0.1/test", {false, false, false, false, false}},
      {"https://0x100000000/test", {false, false, false, false, false}},
      {"https://0x7f.1/", {false, false, false, false, false}},
      {"https://127.1/", {false, false, false, false, false}},
      {"https://example.com%80/", {false, false, false, false, false}},
      {"https://[0::0::0]", {false, false, false, false, false}},
      {"https://[::1]:8443/x", {true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Without a second argument the strict https rules apply.
    EXPECT_EQ(webLink(c.text).has_value(), c.opens.https);
    EXPECT_EQ(webLink(c.text, links::httpsAnyCase).has_value(), c.opens.httpsAnyCase);
    EXPECT_EQ(webLink(c.text, links::webAnyCase).has_value(), c.opens.webAnyCase);
    EXPECT_EQ(webLink(c.text, links::httpsOrApp).has_value(), c.opens.httpsOrApp);
    EXPECT_EQ(webLink(c.text, links::httpsPage).has_value(), c.opens.httpsPage);
  }
  // No text gives no link, and an accepted text is returned unchanged with its query.
  EXPECT_EQ(webLink(std::nullopt), std::nullopt);
  EXPECT_EQ(webLink("https://ex.com/a?b"), "https://ex.com/a?b");
}

}  // namespace
}  // namespace velto
