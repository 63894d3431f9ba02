/*
 * Checks the detail of one service: its ways to connect, the guide, form and start of a way, and
 * the pages that can be opened for it. Reading tests start from kWay, a complete way, and change
 * one part through wayWith; page tests start from detailWith, which varies the service's openUrl.
 * Links are judged when an accessor is called, not when the answer is read, so an unusable link
 * gives nullopt while a missing or misshapen required part fails the whole reading.
 */
#include "client/keys/service_detail.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

constexpr const char* kWay = R"({"id":"w1","kind":"account","ref":"google","title":"Sign in",
    "signIn":"oauth","recommended":true,"difference":"d","can":{"source":"s","lookups":[],
    "changes":[{"title":"Send mail","about":"as you"}]},"start":{"page":"/keys/google"}})";

// A way of the answer form with `extra` members added (or replacing) at the end.
std::string wayWith(const std::string& extra) {
  // Takes off the closing brace so that `extra`, with its leading comma, can go inside the object.
  // kWay must therefore end in "}" with nothing after it. A member repeated in `extra` overrides
  // the earlier one.
  std::string way = kWay;
  way.pop_back();
  return way + extra + "}";
}

ServiceWayDetail wayOf(const std::string& json) { return StoredForm::decodeJSON<ServiceWayDetail>(json); }

// The way goes into the detail's own `ways`; service.ways stays empty, and page() and
// recommended() don't need it.
ServiceDetail detailWith(std::optional<std::string> openUrl) {
  ServiceDetail detail;
  detail.service.id = "google";
  detail.service.openUrl = std::move(openUrl);
  detail.ways = {wayOf(kWay)};
  return detail;
}

TEST(ServiceWayDetail, AccountNamesOnlyTheFiveAccountServices) {
  // Both parts must fit: the kind is "account" and the ref is the exact word of an account
  // service. "Google" fails by case, and "google" under the kind "mcp" names no account.
  const struct {
    const char* kind;
    const char* ref;
    std::optional<KeyService> account;
  } cases[] = {
      {"account", "telegram", KeyService::telegram}, {"account", "google", KeyService::google},
      {"account", "webhook", std::nullopt},           {"account", "practice", std::nullopt},
      {"account", "official_mcp", std::nullopt},     {"account", "Google", std::nullopt},
      {"mcp", "google", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.ref);
    EXPECT_EQ(wayOf(wayWith(std::string(R"(,"kind":")") + c.kind + R"(","ref":")" + c.ref + "\""))
                  .account(),
              c.account);
  }
}

TEST(WayGuide, OpensOnlyHttpsLinksWithAHost) {
  const auto way = wayOf(wayWith(R"(,"guide":{"what":"A token","steps":["Open it"],
      "tokenUrl":"http://ex.com/tokens","alsoUrl":{"label":"More","url":"https://ex.com/more"},
      "permissions":[],"commonErrors":[{"error":"401","means":"expired"}],"docs":"/docs"})"));
  ASSERT_TRUE(way.guide.has_value());
  // The http link is still in the `tokenUrl` field; tokenURL() is what withholds it. The relative
  // "/docs" is withheld in the same way.
  EXPECT_EQ(way.guide->tokenURL(), std::nullopt);
  EXPECT_EQ(way.guide->alsoURL(), "https://ex.com/more");
  EXPECT_EQ(way.guide->docsURL(), std::nullopt);
  // The accessors work from the fields as they stand, so changing a copy changes their answer.
  // "https:docs" has the right scheme but no host and is still refused.
  WayGuide guide = *way.guide;
  guide.tokenUrl = "https://ex.com/tokens";
  guide.docs = "https:docs";
  EXPECT_EQ(guide.tokenURL(), "https://ex.com/tokens");
  EXPECT_EQ(guide.docsURL(), std::nullopt);
}

TEST(WayForm, ReadsDefaultsAndSiteFieldsInOrderOfName) {
  const auto bare = wayOf(wayWith(R"(,"form":{"labels":{"token":"API token"}})"));
  ASSERT_TRUE(bare.form.has_value());
  // Members left out of a form read as empty lists and false, so callers needn't tell missing from
  // empty.
  EXPECT_THAT(bare.form->scopes, IsEmpty());
  EXPECT_FALSE(bare.form->ownApp);
  EXPECT_THAT(bare.form->site, IsEmpty());

  const auto sited = wayOf(wayWith(R"(,"form":{"site":{"zone":{"label":"Zone"},
      "account_1":{"label":"Account","help":"from the URL"}},"scopes":null,"ownApp":true})"));
  // JSON gives the site's fields as members of an object, whose order carries no meaning. Sorting
  // by name makes it fixed: account_1 comes before zone although zone was sent first. The help is
  // optional, the label is not.
  EXPECT_THAT(sited.form->site,
              ElementsAre(WayForm::SiteField{"account_1", "Account", "from the URL"},
                          WayForm::SiteField{"zone", "Zone", std::nullopt}));
  EXPECT_TRUE(sited.form->ownApp);
}

TEST(WayForm, ASiteNameOutsideTheRuleMakesTheAnswerUnreadable) {
  for (const std::string& name : {std::string("Zone"), std::string("my-zone"),
                                  std::string("a") + std::string(31, 'b')}) {
    SCOPED_TRACE(name);
    // Caught by hand because the kind and the text are checked as well as the type. The text
    // leaves out the offending name and is the same for all three.
    try {
      (void)wayOf(wayWith(R"(,"form":{"site":{")" + name + R"(":{"label":"L"}}})"));
      // Reached when the reading wrongly succeeds; without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << "read";
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
      EXPECT_EQ(error.debugDescription(), "a part of a host is named as a connector's site field");
    }
  }
  EXPECT_THROW((void)wayOf(wayWith(R"(,"form":{"site":{"zone":{"help":"h"}}})")), DecodingError);
  EXPECT_THROW((void)wayOf(wayWith(R"(,"form":{"site":["zone"]})")), DecodingError);

  // A site name is a small letter followed by up to 30 small letters, digits or underscores: "a"
  // with 30 underscores is 31 characters and passes, "a" with 31 more is 32 and fails.
  const struct {
    std::string name;
    bool valid;
  } cases[] = {{"a", true},  {"a" + std::string(30, '_'), true}, {"", false},
               {"1a", false}, {"_a", false},                     {"a" + std::string(31, 'b'), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WayForm::isSiteName(c.name), c.valid);
  }
}

TEST(WayStart, OfficialServerOnlyFromAnAddOfAnOfficialServer) {
  // Puts `tool` into a start that replaces kWay's, whose own start has no tool.
  const auto startWith = [](const std::string& tool) {
    return wayOf(wayWith(R"(,"start":{"page":"/p","tool":)" + tool + "}")).start;
  };
  // 200 characters is the longest server name given back; 201 below gives nullopt.
  const std::string name200(200, 's');
  EXPECT_EQ(startWith(R"({"name":"velto_key_add","input":{"service":"official_mcp","server":")" +
                      name200 + "\"}}")
                .officialServer(),
            name200);
  // Each entry misses one condition: a name that is too long, an empty one, another service,
  // another tool, or no input to look in. All can be read; they just name no official server.
  for (const std::string& tool :
       {R"({"name":"velto_key_add","input":{"service":"official_mcp","server":")" +
            std::string(201, 's') + "\"}}",
        std::string(R"({"name":"velto_key_add","input":{"service":"official_mcp","server":""}})"),
        std::string(R"({"name":"velto_key_add","input":{"service":"google","server":"github"}})"),
        std::string(R"({"name":"velto_connect","input":{"service":"official_mcp","server":"github"}})"),
        std::string(R"({"name":"velto_key_add","input":null})")}) {
    SCOPED_TRACE(tool);
    EXPECT_EQ(startWith(tool).officialServer(), std::nullopt);
  }
  // A null input is a value and is kept as JSON null, while a tool with no input member at all
  // can't be read.
  EXPECT_EQ(startWith(R"({"name":"velto_key_add","input":null})").tool->input, JSONValue());
  EXPECT_THROW((void)startWith(R"({"name":"velto_key_add"})"), DecodingError);
}

TEST(ServiceDetail, PageForAWayReplacesTheQuery) {
  ScopedContractRecorder contracts;
  const auto detail = detailWith("https://velto.app/keys/google?tab=1#top");
  // The old query, tab=1, is gone as a whole, not added to; the fragment stays.
  EXPECT_EQ(detail.page(detail.ways[0]), "https://velto.app/keys/google?way=w1#top");
  ServiceWayDetail odd = detail.ways[0];
  // The id is escaped for a query value: a bare "&" would end the value and start another
  // parameter.
  odd.id = "a b&c";
  EXPECT_EQ(detail.page(odd), "https://velto.app/keys/google?way=a%20b%26c#top");
  // The one violation comes from `odd`, whose id isn't among the detail's ways. Its page was built
  // nevertheless, so this precondition reports and doesn't stop the call.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "one of the service's ways",
                                      "VeltoClient/service_detail.cpp")));

  for (const char* openUrl : {"http://velto.app/keys", "ftp://velto.app/keys", "velto.app/keys",
                              "/keys/google", "https:///keys", "not a page"}) {
    SCOPED_TRACE(openUrl);
    const auto other = detailWith(openUrl);
    EXPECT_EQ(other.page(other.ways[0]), std::nullopt);
  }
  const auto none = detailWith(std::nullopt);
  EXPECT_EQ(none.page(none.ways[0]), std::nullopt);
}

TEST(ServiceDetail, PageAtAPathStaysOnTheServicesHost) {
  ScopedContractRecorder contracts;
  const auto detail = detailWith("https://velto.app/keys/google?tab=1#top");
  // The path brings its own query and drops the service's, so tab=1 never appears, while #top
  // stays. A path starting with "//" would be taken for a host and lead away from the service's
  // site, so it is refused. So is a path without a leading slash.
  const struct {
    const char* path;
    std::optional<std::string> page;
  } cases[] = {
      {"/help/tokens?x=1", "https://velto.app/help/tokens?x=1#top"},
      {"/help", "https://velto.app/help#top"},
      {"/a b\\c", "https://velto.app/a%20b%5Cc#top"},
      {"//evil.example/x", std::nullopt},
      {"help", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(detail.page(std::string_view(c.path)), c.page);
  }
  EXPECT_EQ(detailWith("http://velto.app/").page(std::string_view("/help")), std::nullopt);
  // A path that can't be used is an ordinary nullopt, not a broken contract.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ServiceDetail, ReadsHeldKeysAndFailsAsAWhole) {
  // `held` is a count inside the service but a list of keys in the detail around it. `ways` is
  // empty here, so the recommended w1 below can come only from the detail's own ways.
  const std::string service = R"({"id":"google","title":"Google","publisher":"Google",
      "categoryTitle":"Mail","summary":"s","popular":true,"mark":{"letter":"G"},"ways":[],"held":1})";
  const auto detail = StoredForm::decodeJSON<ServiceDetail>(
      R"({"service":)" + service + R"(,"ways":[)" + kWay + R"(],
      "held":[{"keyId":"k1","handle":"mail","wayId":"w1","enabled":true,
      "status":{"kind":"ok","words":"Working"}}]})");
  ASSERT_EQ(detail.held.size(), 1u);
  EXPECT_EQ(detail.held[0].status, (KeyRecord::Status{"ok", "Working"}));
  EXPECT_EQ(detail.recommended()->id, "w1");
  // First a way whose `can` is null, then a detail without `held`: neither is filled in with an
  // empty value.
  EXPECT_THROW((void)StoredForm::decodeJSON<ServiceDetail>(
                   R"({"service":)" + service + R"(,"ways":[)" + wayWith(R"(,"can":null)") +
                   R"(],"held":[]})"),
               DecodingError);
  EXPECT_THROW((void)StoredForm::decodeJSON<ServiceDetail>(R"({"service":)" + service +
                                                           R"(,"ways":[]})"),
               DecodingError);
}

}  // namespace
}  // namespace velto
