/*
 * Checks how text is split into the parts of a web address and joined again, and the two rules
 * built for links. parse() and text() both answer nullopt for anything that forms no address, so
 * parts changed by hand are checked again when joined. webLink is the strict rule for links the
 * host opens; isEnteredServerAddress is the wider one for what a person types.
 */
#include "client/keys/web_address.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velto {
namespace {

using ::testing::Optional;

TEST(WebAddress, SplitsAReferenceIntoItsParts) {
  const auto address = WebAddress::parse("https://ann@ex.com:8443/a/b%20c?x=1&y#top");
  ASSERT_TRUE(address.has_value());
  // Parts are kept without the signs that set them apart, and escapes stay as written: %20 is not
  // turned into a space, so text() gives back the same address.
  EXPECT_EQ(address->scheme, "https");
  EXPECT_EQ(address->user, "ann");
  EXPECT_EQ(address->host, "ex.com");
  EXPECT_EQ(address->port, "8443");
  EXPECT_EQ(address->path, "/a/b%20c");
  EXPECT_EQ(address->query, "x=1&y");
  EXPECT_EQ(address->fragment, "top");
  EXPECT_THAT(address->text(), Optional(std::string("https://ann@ex.com:8443/a/b%20c?x=1&y#top")));

  const auto relative = WebAddress::parse("/docs/start?tab=2");
  ASSERT_TRUE(relative.has_value());
  EXPECT_EQ(relative->scheme, std::nullopt);
  EXPECT_EQ(relative->host, std::nullopt);
  EXPECT_EQ(relative->path, "/docs/start");
  EXPECT_EQ(relative->query, "tab=2");

  // The brackets stay with the host; without them the colons of ::1 would run into the one before
  // the port.
  const auto literal = WebAddress::parse("http://[::1]:80/");
  ASSERT_TRUE(literal.has_value());
  EXPECT_EQ(literal->host, "[::1]");
  EXPECT_EQ(literal->port, "80");
}

TEST(WebAddress, RefusesTextThatIsNoAddress) {
  // Escapes need two hex digits, a scheme can't start with a digit, a port is digits only, and
  // spaces, control characters and non-ASCII bytes must come escaped.
  for (const char* text : {"https://ex.com/a b", "https://ex.com/\n", "https://ex.com/%zz",
                           "https://ex.com/%4", "1ab:x", "https://[::1/x", "https://ex.com:8a/",
                           "https://ex com/", "https://ex.com/caf\xC3\xA9", "https://ex.com/<x>"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(WebAddress::parse(text), std::nullopt);
  }
}

TEST(WebAddress, BuildsOnlyPartsThatFormAnAddress) {
  WebAddress address{"https", std::nullopt, "ex.com", std::nullopt, "/a", "way=x", std::nullopt};
  EXPECT_THAT(address.text(), Optional(std::string("https://ex.com/a?way=x")));
  address.path = "a";  // after an authority a path begins with "/"
  EXPECT_EQ(address.text(), std::nullopt);
  address.path = "/a b";
  EXPECT_EQ(address.text(), std::nullopt);
  // A port has no meaning without a host.
  EXPECT_EQ((WebAddress{"https", std::nullopt, std::nullopt, "80", "/a", {}, {}}).text(),
            std::nullopt);
  // Without a host, "//a" would read back as the host a and not as a path.
  EXPECT_EQ((WebAddress{std::nullopt, std::nullopt, std::nullopt, std::nullopt, "//a", {}, {}})
                .text(),
            std::nullopt);
}

TEST(WebAddress, LinksTheHostOpensAreHttpsWithAHost) {
  // The scheme is compared as written, so "HTTPS:" is refused here although the rule for entered
  // addresses accepts it.
  const struct {
    const char* text;
    bool opens;
  } cases[] = {
      {"https://accounts.example.com/o/auth?x=1", true},
      {"https://ex.com", true},
      {"http://ex.com/", false},
      {"HTTPS://ex.com/", false},
      {"https:///path", false},
      {"https:path", false},
      {"/relative/path", false},
      {"javascript:alert(1)", false},
      {"velto://auth", false},
      {"https://ex.com/\x01", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(webLink(c.text).has_value(), c.opens);
  }
}

TEST(WebAddress, AddressesAPersonEntersAreHttpOrHttpsWithAHost) {
  // Non-ASCII letters in a host are accepted here though parse() refuses such bytes elsewhere;
  // control characters and leading spaces are not. The literal with \xBC is split in two because
  // the "c" after it would be read as another hex digit.
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"https://mcp.example.com/sse", true},
      {"http://localhost:8080/mcp", true},
      {"HTTPS://Hooks.Example.com/T0/B1?x=y", true},
      {"https://user:pw@ex.com", true},
      {"https://[::1]:9/", true},
      {"https://b\xC3\xBC" "cher.example/", true},
      {"ftp://ex.com", false},
      {"ex.com/path", false},
      {"https://", false},
      {"https:///path", false},
      {"https://:443/", false},
      {"https://ex.com/\n", false},
      {"https://ex.com/\t", false},
      {"https://ex.com/a\x7f", false},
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
