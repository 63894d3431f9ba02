/*
 * Pins how URL text is cut into parts, joined again and checked, with percent escapes left as
 * written in the parts. Splitting and text() are held to the same grammar: what split refuses
 * gives nullopt, and text() gives nullopt for parts that would not read back as the same URL. The
 * host table drives both isURLHost and split, so the two cannot drift apart. The last tests cover
 * the helpers that decode escapes and list query items, which work on text already split off.
 */
#include "client/core/url_parts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

using ::testing::ElementsAre;

TEST(URLParts, SplitsWithoutResolving) {
  const auto file = URLParts::split("file:///work/a%20b.md");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->scheme, "file");
  // An authority that is present but empty gives an empty host, while the relative path below has
  // no authority and so gives nullopt. Callers can tell the two apart.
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
  // The brackets stay part of the host, so the colons inside them are not taken for the port
  // separator. The port is what follows the colon after "]", kept as text.
  EXPECT_EQ(full->host, "[::1]");

  EXPECT_EQ(full->port, "8443");

  const auto address = URLParts::split("https://ann@ex.com:8443/a/b%20c?x=1&y#top");
  ASSERT_TRUE(address);
  EXPECT_EQ(address->user, "ann");
  EXPECT_EQ(address->password, std::nullopt);
  EXPECT_EQ(address->host, "ex.com");
  EXPECT_EQ(address->path, "/a/b%20c");
  EXPECT_EQ(address->query, "x=1&y");
  EXPECT_EQ(address->fragment, "top");
  // Joining the parts gives back the exact input, with "%20" neither decoded nor escaped a second
  // time.
  EXPECT_EQ(address->text(), "https://ann@ex.com:8443/a/b%20c?x=1&y#top");
  EXPECT_EQ(full->text(), "https://u:p@[::1]:8443/x");

  // A fragment is decoded item by item by its readers, so a broken escape stays in it.
  const auto fragment = URLParts::split("https://x.example/phone#code=%zz&s=1");
  ASSERT_TRUE(fragment);
  EXPECT_EQ(fragment->fragment, "code=%zz&s=1");
  EXPECT_EQ(fragment->text(), "https://x.example/phone#code=%zz&s=1");

  // Each entry breaks one rule: a raw space or other character that must be escaped, a port with a
  // letter, an unclosed bracket, a scheme starting with a digit, or a cut-off or non-hex escape.
  // Outside the fragment "%zz" refuses the whole URL.
  for (const char* bad : {"a b", "https://h:80x/", "https://[::1/", "1x:/y", "caf\u00e9", "a|b",
                          "https://ex.com/\n", "https://ex.com/%zz", "https://ex.com/%4",
                          "https://ex com/", "https://ex.com/<x>", "https://ex.com/?a[0]=1"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(URLParts::split(bad), std::nullopt);
  }
}

TEST(URLParts, BuildsOnlyPartsThatFormAURL) {
  URLParts parts;
  parts.scheme = "https";
  parts.host = "ex.com";
  parts.path = "/a";
  parts.query = "way=x";
  EXPECT_EQ(parts.text(), "https://ex.com/a?way=x");
  parts.path = "a";  // after an authority a path begins with "/"
  EXPECT_EQ(parts.text(), std::nullopt);
  parts.path = "/a b";
  EXPECT_EQ(parts.text(), std::nullopt);
  // The path is made valid again first, so the escaped host is the only possible cause of the next
  // nullopt.
  parts.path = "/a";
  parts.host = "ex%2Ecom";
  EXPECT_EQ(parts.text(), std::nullopt);

  // A port needs a host to follow, so without one there is no URL to write.
  URLParts portless;
  portless.scheme = "https";
  portless.port = "80";
  EXPECT_EQ(portless.text(), std::nullopt);
  // Written out, "//a" would read back as host "a" with an empty path, so it is refused when there
  // is no authority.
  URLParts networkPath;
  networkPath.path = "//a";
  EXPECT_EQ(networkPath.text(), std::nullopt);
  // Without a scheme, the text before the first colon would read back as one: "a:b/c" would become
  // scheme "a" and path "b/c".
  URLParts colonFirst;
  colonFirst.path = "a:b/c";
  EXPECT_EQ(colonFirst.text(), std::nullopt);
}

// The one host rule: every URL the client reads names a host this table would take.
TEST(URLParts, HostRule) {
  const std::string label63(63, 'a');
  const std::string label64(64, 'a');
  // Three labels of 63, three dots and 61 more letters make 189 + 3 + 61 = 253 characters, the
  // longest name taken; one more "b" makes 254 and is refused.
  const std::string longName = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
  const struct {
    std::string host;
    bool taken;
  } cases[] = {
      // Registered names, internationalised ones in their ASCII form.
      {"example.com", true},
      {"Core.Example.COM", true},
      {"a-b.c-d", true},
      {"localhost", true},
      {"xn--bcher-kva.example", true},
      {"b\xC3\xBC" "cher.example", false},
      {label63 + ".com", true},
      {label64 + ".com", false},
      {longName, true},  // 253 characters
      {longName + "b", false},
      {"under_score.com", false},
      {"a..b", false},
      {".a", false},
      {"a.", false},
      {"", false},
      // IPv4 only in its four-decimal-part form.
      {"127.0.0.1", true},
      {"255.255.255.255", true},
      {"256.0.0.1", false},
      {"127.1", false},
      {"2130706433", false},
      {"0x7f.1", false},
      {"0x7f000001", false},
      {"0x100000000", false},
      {"0x", false},
      {"1.2.3.0x4", false},
      {"127.0.0.01", false},
      {"1.2.3.4.5", false},
      {"example.123", false},
      {"0x7f.example", true},  // only a numeric last label reads as an address
      // Bracketed IPv6 that inet_pton reads.
      {"[::1]", true},
      {"[2001:DB8::1]", true},
      {"[::ffff:127.0.0.1]", true},
      {"[::]", true},
      {"[0::0::0]", false},
      {"[fe80::1%25eth0]", false},
      {"[::1", false},
      {"::1", false},
      {"[]", false},
      {"[v1.x]", false},
      {std::string("[::\0\0\0\x10]", 9), false},
      // Control and percent bytes.
      {"example.com%80", false},
      {"ex%41mple.com", false},
      {std::string("example.com\0evil.com", 20), false},
      {"exa\tmple.com", false},
      {"example.com\x7f", false},
      {"exa mple.com", false},
  };
  for (const auto& c : cases) {
    // PrintToString escapes the NUL and control bytes that some hosts hold, so a failing row can
    // still be identified.
    SCOPED_TRACE(::testing::PrintToString(c.host));
    EXPECT_EQ(isURLHost(c.host), c.taken);
    // The reader refuses a URL on a host the rule refuses.
    EXPECT_EQ(URLParts::split("https://" + c.host + "/test").has_value(), c.taken || c.host.empty());
  }
}

TEST(URLParts, PercentDecodedRefusesBrokenEscapesAndNonUTF8) {
  // "+" stays a plus sign and is not read as a space, so form-encoded text needs its own handling.
  // "%FF" is a well-formed escape but yields a byte that cannot occur in UTF-8.
  EXPECT_EQ(percentDecoded("a%2Fb+c%41"), "a/b+cA");
  EXPECT_EQ(percentDecoded("%4"), std::nullopt);
  EXPECT_EQ(percentDecoded("%zz"), std::nullopt);
  EXPECT_EQ(percentDecoded("%FF"), std::nullopt);
}

TEST(URLParts, QueryItemsKeepOrderAndTellNoValueApart) {
  // The empty item between "&&" is skipped. "b" has no "=" and so no value, while "c=" has an
  // empty one. A value that cannot be decoded, "%zz", also becomes nullopt, but the undecodable
  // name "e%" is kept as written.
  EXPECT_THAT(
      queryItems("a=1&&b&c=&d=%zz&e%=2"),
      ElementsAre(URLQueryItem{"a", "1"}, URLQueryItem{"b", std::nullopt}, URLQueryItem{"c", ""},
                  URLQueryItem{"d", std::nullopt}, URLQueryItem{"e%", "2"}));
  EXPECT_TRUE(queryItems("").empty());
}

}  // namespace
}  // namespace velto
