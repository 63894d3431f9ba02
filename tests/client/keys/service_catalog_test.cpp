/*
 * Checks the catalog of services from its JSON answer to the lists drawn from it. serviceJSON and
 * catalogOf build answers as text for the reading tests, while service() builds values directly
 * for the grouping tests. Reading is strict about shape but doesn't run the contract checks that
 * the constructor runs, and byCategory checks its own result. Tests that care about this install a
 * ScopedContractRecorder first, so that a broken contract is recorded and the test can go on to
 * look at the value.
 */
#include "client/keys/service_catalog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

// Has to equal the file name that the contract checks in the catalog's code report, or the
// IsViolation matchers below fail.
constexpr const char* kFile = "VeltoClient/service_catalog.cpp";

// A service of the answer form with `extra` members added (or replacing) at the end.
std::string serviceJSON(const std::string& id, const std::string& extra = "") {
  // Replacing works by repetition: `extra` comes last, and of two members with one name the later
  // is read. So `,"ways":[...]` takes the place of the single way w1 written here. `extra` needs
  // its leading comma.
  return R"({"id":")" + id + R"(","title":"T )" + id + R"(","publisher":"P",
    "categoryTitle":"Mail","summary":"S","popular":false,"mark":{"letter":"G"},
    "ways":[{"id":"w1","kind":"account","title":"Sign in","signIn":"oauth","recommended":true}],
    "held":0)" + extra + "}";
}

// `rest` has to carry a total, because an answer without one can't be read; a test that passes its
// own `rest` must give it again. `categories` is empty here, so a test that needs some writes out
// the whole answer.
ServiceCatalog catalogOf(const std::string& services, const std::string& rest = R"("total":9)") {
  return StoredForm::decodeJSON<ServiceCatalog>(R"({"services":[)" + services +
                                                R"(],"categories":[],)" + rest + "}");
}

// Sets just what grouping and its titles depend on. A nullopt category marks a service that
// belongs to the organization's group.
ServiceSummary service(std::string id, std::optional<std::string> category,
                       std::string categoryTitle = "Mail") {
  ServiceSummary s;
  s.id = std::move(id);
  s.category = std::move(category);
  s.categoryTitle = std::move(categoryTitle);
  return s;
}

TEST(ServiceCatalog, ReadsAServiceWithItsOptionalFields) {
  const auto catalog = catalogOf(serviceJSON("google", R"(,"category":"mail",
      "accounts":["a@x.org"],"openUrl":"https://velto.app/keys/google",
      "org":{"connector":"c","writtenBy":"Ann","keys":2},"removable":true)"));
  ASSERT_EQ(catalog.services.size(), 1u);
  const ServiceSummary& s = catalog.services[0];
  EXPECT_EQ(s.category, "mail");
  EXPECT_EQ(s.mark, (ServiceMark{"G", std::nullopt, std::nullopt}));
  EXPECT_THAT(s.accounts, Optional(ElementsAre("a@x.org")));
  ASSERT_TRUE(s.org.has_value());
  EXPECT_EQ(s.org->keys, 2);
  EXPECT_EQ(s.removable, true);

  // The same service without the extra members: each optional field is absent, not an empty list,
  // an empty string or false.
  const auto bare = catalogOf(serviceJSON("google"));
  EXPECT_EQ(bare.services[0].accounts, std::nullopt);
  EXPECT_EQ(bare.services[0].openUrl, std::nullopt);
  EXPECT_EQ(bare.services[0].org, std::nullopt);
  EXPECT_EQ(bare.services[0].removable, std::nullopt);
}

TEST(ServiceCatalog, AssistantIsTrueUnlessTheAnswerSaysFalse) {
  EXPECT_TRUE(catalogOf("").assistant);
  // null counts as not said, so it reads as true just like a missing member.
  EXPECT_TRUE(catalogOf("", R"("total":0,"assistant":null)").assistant);
  EXPECT_FALSE(catalogOf("", R"("total":0,"assistant":false)").assistant);
}

TEST(ServiceCatalog, UnknownSignInAndWayWordsReadAsOther) {
  // The words are matched exactly, case included: "MCP" and "OAUTH" are unknown though "mcp" and
  // "oauth" are known. An unknown word must not fail the reading, so that a kind of way this
  // client doesn't know still leaves the rest of the catalog readable.
  const auto catalog = catalogOf(serviceJSON("a1", R"(,"ways":[
      {"id":"w1","kind":"MCP","title":"t","signIn":"OAUTH","recommended":true},
      {"id":"w2","kind":"fax","title":"t","signIn":"magic","recommended":false},
      {"id":"w3","kind":"connector","title":"t","signIn":"oauth_client","recommended":false}])"));
  const auto& ways = catalog.services[0].ways;
  ASSERT_EQ(ways.size(), 3u);
  EXPECT_EQ(ways[0].kind, ServiceWayKind::other);
  EXPECT_EQ(ways[0].signIn, ServiceSignIn::other);
  EXPECT_EQ(ways[1].kind, ServiceWayKind::other);
  EXPECT_EQ(ways[1].signIn, ServiceSignIn::other);
  EXPECT_EQ(ways[2].kind, ServiceWayKind::connector);
  EXPECT_EQ(ways[2].signIn, ServiceSignIn::oauthClient);
  // The lookup itself finds nothing for an unknown word; falling back to `other` is the work of
  // the reading.
  EXPECT_EQ(fromRawValue<ServiceSignIn>("OAUTH"), std::nullopt);
}

TEST(ServiceCatalog, AnAnswerOutOfShapeFailsAsAWhole) {
  const std::string good = serviceJSON("good");
  // A well-formed service goes before each bad one, so the throw shows that one bad service costs
  // the whole catalog and isn't skipped. A kind of 3 fails here although an unknown word would
  // read as `other`: the leniency covers strings alone. A mark without a letter fails too, where a
  // KeySummary would just drop it.
  for (const std::string& bad : std::vector<std::string>{
           R"({"id":"x","title":"t","publisher":"p","categoryTitle":"c","summary":"s",
               "popular":false,"mark":{"letter":"G"},"held":0})",  // no ways
           serviceJSON("x", R"(,"held":1.5)"),
           serviceJSON("x", R"(,"mark":{"logo":"l"})"),
           serviceJSON("x", R"(,"ways":[{"id":"w","kind":3,"title":"t","signIn":"oauth","recommended":true}])"),
           serviceJSON("x", R"(,"org":{"connector":"c"})"),
           serviceJSON("x", R"(,"accounts":"a@x.org")"),
       }) {
    SCOPED_TRACE(bad);
    EXPECT_THROW((void)catalogOf(good + "," + bad), DecodingError);
  }
  EXPECT_THROW((void)StoredForm::decodeJSON<ServiceCatalog>(R"({"services":[],"categories":[]})"),
               DecodingError);
}

TEST(ServiceCatalog, ReadingKeepsTotalAsSentWithoutAContractCheck) {
  ScopedContractRecorder contracts;
  // Two services against a total of 1 contradict each other, but this is data from the server, so
  // the reading keeps both as sent and reports nothing.
  const auto catalog = catalogOf(serviceJSON("a1") + "," + serviceJSON("a2"), R"("total":1)");
  EXPECT_EQ(catalog.total, 1);
  EXPECT_EQ(catalog.services.size(), 2u);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // The same values through the constructor break its precondition. The catalog is still built,
  // equal to the one read, and the recorder holds exactly one violation.
  const ServiceCatalog made(catalog.services, {}, 1, true);
  EXPECT_EQ(made, catalog);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "no more services than the catalog holds", kFile)));
}

TEST(ServiceCatalog, RecommendedIsTheFirstRecommendedWay) {
  ServiceSummary s;
  // With no ways at all there is nothing to recommend, and the answer is nullopt.
  EXPECT_EQ(s.recommended(), std::nullopt);
  // w2 and w3 are both marked; the earlier one wins, and the unmarked w1 before them is passed
  // over.
  s.ways = {{"w1", ServiceWayKind::account, "a", ServiceSignIn::oauth, false},
            {"w2", ServiceWayKind::mcp, "b", ServiceSignIn::token, true},
            {"w3", ServiceWayKind::mcp, "c", ServiceSignIn::token, true}};
  ASSERT_TRUE(s.recommended().has_value());
  EXPECT_EQ(s.recommended()->id, "w2");
}

TEST(ServiceCatalog, PopularKeepsCatalogOrder) {
  ServiceCatalog catalog;
  catalog.services = {service("a1", "x"), service("b1", "x"), service("c1", "x")};
  catalog.services[0].popular = true;
  catalog.services[2].popular = true;
  const auto popular = catalog.popular();
  ASSERT_EQ(popular.size(), 2u);
  EXPECT_EQ(popular[0].id, "a1");
  EXPECT_EQ(popular[1].id, "c1");
}

TEST(ServiceCatalog, GroupsByCategoryWithTheOrgsConnectorsFirst) {
  ScopedContractRecorder contracts;
  EXPECT_THAT(ServiceCatalog().byCategory(), IsEmpty());

  ServiceCatalog catalog;
  // The order of services is mixed on purpose: mail comes before chat here but after it in
  // `categories`, and the two services without a category stand apart from each other.
  catalog.services = {service("mail-a", "mail"), service("org-one", std::nullopt, "Acme's own"),
                      service("chat-a", "chat"), service("org-two", std::nullopt, "Other"),
                      service("odd", "Mail")};
  catalog.categories = {{"chat", "Chat"}, {"files", "Files"}, {"mail", "Mail"}};
  // Five services give three groups. The organization's group leads and takes its title from its
  // first service, so "Other" is not used. The rest follow the order of `categories`, and "files"
  // has no service and so gets no group.
  const auto groups = catalog.byCategory();
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].category, (ServiceCategory{"org", "Acme's own"}));
  ASSERT_EQ(groups[0].services.size(), 2u);
  EXPECT_EQ(groups[0].services[0].id, "org-one");
  EXPECT_EQ(groups[0].services[1].id, "org-two");
  EXPECT_EQ(groups[1].category.id, "chat");
  EXPECT_EQ(groups[2].category.id, "mail");
  ASSERT_EQ(groups[2].services.size(), 1u);  // "Mail" differs in case: in no group
  EXPECT_THAT(contracts.violations(), IsEmpty());

  ServiceCatalog filed;
  filed.services = {service("mail-a", "mail")};
  filed.categories = {{"mail", "Mail"}};
  // When every service has a category there is no organization's group, not even an empty one.
  EXPECT_NE(filed.byCategory().front().category.id, "org");
}

TEST(ServiceCatalog, ACategoryListedTwiceReportsItsGroupsButReadingKeepsOne) {
  ScopedContractRecorder contracts;
  ServiceCatalog made;
  made.services = {service("mail-a", "mail")};
  made.categories = {{"mail", "Mail"}, {"mail", "Mail"}};
  // Each entry in `categories` collects its own services, so listing "mail" twice puts mail-a into
  // two equal groups. That breaks the promise that a service appears at most once; the groups are
  // returned all the same.
  const auto groups = made.byCategory();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], groups[1]);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::postcondition, "every service at most once",
                                      kFile)));

  const auto read = StoredForm::decodeJSON<ServiceCatalog>(
      R"({"services":[)" + serviceJSON("mail-a", R"(,"category":"mail")") +
      R"(],"categories":[{"id":"mail","title":"Mail"},{"id":"mail","title":"Again"}],"total":1})");
  // Reading drops a category whose id came before, keeping the first title, "Mail", over "Again".
  // This is what keeps byCategory's promise true for catalogs that were read.
  ASSERT_EQ(read.categories.size(), 1u);
  EXPECT_EQ(read.categories[0].title, "Mail");
  EXPECT_EQ(read.byCategory().size(), 1u);
  // Still the one violation from the catalog made by hand above; the one that was read added none.
  EXPECT_EQ(contracts.violations().size(), 1u);
}

TEST(ServiceSummary, IsIDFollowsTheServiceIDRule) {
  // A plain id has 2 to 40 characters, starts with a small letter and goes on with small letters,
  // digits or hyphens. After "org-" underscores are allowed too, though not first, and the length
  // is counted anew: "org-a" with 39 more characters passes at 44, with 40 more it fails. "org-"
  // alone passes as a plain id.
  const struct {
    std::string id;
    bool valid;
  } cases[] = {
      {"ab", true},
      {"org-", true},
      {"google-drive2", true},
      {std::string(40, 'a'), true},
      {"org-a_b", true},
      {"org-a" + std::string(39, '_'), true},
      {"a", false},
      {"a_b", false},
      {"Ab", false},
      {"1ab", false},
      {std::string(41, 'a'), false},
      {"org-_a", false},
      {"org-a" + std::string(40, 'b'), false},
      {"ab c", false},
      {"a.b", false},
      {"\xC3\xA9t\xC3\xA9", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(ServiceSummary::isID(c.id), c.valid);
  }
}

}  // namespace
}  // namespace velto
