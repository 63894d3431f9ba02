/*
 * Checks which addresses a card's link may carry, how a list of links is read, and how a link
 * becomes a full page address. The first and fourth tests run tables through allowedURL and page;
 * the two list tests feed parsed JSON to readList and look at which items survive and in what
 * order. The last test uses a recorder fixture to show that the constructor reports bad arguments
 * but keeps them.
 */
#include "client/conversations/card_page_link.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

TEST(CardPageLink, AllowedURLs) {
  struct Case {
    std::string url;
    bool allowed;
  };
  // The limit is 2000 characters: a slash plus 1999 letters passes, a slash plus 2000 does not. A
  // second slash, a backslash or a tab after the first slash is refused, because browsers can read
  // such a path as another host. Nothing is trimmed, and the scheme must be in lower case here.
  const Case cases[] = {
      {"/spaces", true},
      {"/agents/computer/1?tab=runs#top", true},
      {"https://example.com/page", true},
      {"/" + std::string(1999, 'a'), true},
      {"/" + std::string(2000, 'a'), false},
      {"//evil.example/x", false},
      {"/\\evil.example", false},
      {"/\t/evil.example", false},
      {"http://example.com/page", false},
      {"HTTPS://example.com/", false},
      {"mailto:someone@example.com", false},
      {"javascript:alert(1)", false},
      {" /spaces", false},
      {"spaces", false},
      {"", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(CardPageLink::allowedURL(c.url), c.allowed);
  }
}

TEST(CardPageLink, ReadListLooksAtFirstFourItems) {
  // Bad items and duplicates use up places among the four: the string and the second "1" are
  // dropped, so two links remain and the fifth item is left out. The number 1 and the text "1" are
  // the same id, and the first one wins.
  const auto links = CardPageLink::readList(JSONValue::parse(R"([
      "not a link",
      {"id":1,"label":" One ","url":"/spaces"},
      {"id":"1","label":"Dup","url":"/other"},
      {"id":"b","label":"Bee","url":"https://example.com/b"},
      {"id":"c","label":"Sea","url":"/c"}])"));
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0], (CardPageLink{"1", "One", "/spaces"}));
  EXPECT_EQ(links[1], (CardPageLink{"b", "Bee", "https://example.com/b"}));
}

TEST(CardPageLink, ReadListSkipsBadItems) {
  // The first three items each fail on one point: the url, an id of 41 characters, a label of 201.
  // "ok" has a label of exactly 200 and sits in the fourth place, so one more item before it would
  // push it out.
  const std::string json =
      std::string("[") + R"({"id":"a","label":"A","url":"//evil.example"},)" +
      R"({"id":")" + std::string(41, 'i') + R"(","label":"A","url":"/a"},)" +
      R"({"id":"a","label":")" + std::string(201, 'l') + R"(","url":"/a"},)" +
      R"({"id":"ok","label":")" + std::string(200, 'l') + R"(","url":"/a"}])";
  const auto links = CardPageLink::readList(JSONValue::parse(json));
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].id, "ok");
  for (const char *other :
       {R"([{"id":"a","label":"A","url":" /a"}])", R"([{"id":"a","url":"/a"}])",
        R"([{"id":true,"label":"A","url":"/a"}])", R"([{}])",
        R"({"id":"a","label":"A","url":"/a"})"}) {
    SCOPED_TRACE(other);
    EXPECT_TRUE(CardPageLink::readList(JSONValue::parse(other)).empty());
  }
}

TEST(CardPageLink, PageOnOrigin) {
  struct Case {
    std::string url;
    std::string origin;
    std::optional<std::string> expected;
  };
  // A path takes only scheme, host and port from the origin, so "/api/v1" and "user:pw@"
  // disappear. A full https address ignores the origin and comes back as written, even with an
  // upper-case scheme that allowedURL refuses.
  const Case cases[] = {
      {"/spaces/1?tab=board#x", "https://velto.example",
       "https://velto.example/spaces/1?tab=board#x"},
      {"/spaces", "http://localhost:8080/api/v1",
       "http://localhost:8080/spaces"},
      {"/spaces", "https://user:pw@velto.example",
       "https://velto.example/spaces"},
      {"HTTPS://example.com/a", "https://velto.example",
       "HTTPS://example.com/a"},
      {"https://example.com/a?b=c", "https://velto.example",
       "https://example.com/a?b=c"},
      {"http://example.com/a", "https://velto.example", std::nullopt},
      {"ftp://example.com/a", "https://velto.example", std::nullopt},
      {"https:///a", "https://velto.example", std::nullopt},
      {"//evil.example/a", "https://velto.example", std::nullopt},
      {"/\\evil.example", "https://velto.example", std::nullopt},
      {"/spaces", "ftp://velto.example", std::nullopt},
      {"/spaces", "not an origin", std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.url + " on " + c.origin);
    EXPECT_EQ(CardPageLink("id", "label", c.url).page(c.origin), c.expected);
  }
}

class CardPageLinkContracts : public ContractRecorderTest {};

TEST_F(CardPageLinkContracts, InitializerReportsAndKeepsValues) {
  // The empty id and the empty label share one violation, and the address adds the second, in that
  // order.
  const CardPageLink link("", "", "mailto:a@example.com");
  EXPECT_EQ(link.url, "mailto:a@example.com");
  const auto violations = contracts.violations();
  ASSERT_EQ(violations.size(), 2u);
  EXPECT_EQ(violations[0].message(), "a link has an id and words");
  EXPECT_EQ(violations[1].message(),
            "a link is a path on Velto's site or an http(s) address");
}

} // namespace
} // namespace velto
