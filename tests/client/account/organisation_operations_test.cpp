/*
 * Checks the organisation calls of the account API against a fake server, following each call from
 * its arguments to the request and from the answer to the result. The first tests compare the tool
 * and JSON body sent, and show that broken preconditions throw before anything goes out. The later
 * ones cover how answers are read, which gaps get a default and which fail as unreadable, and how
 * holdings are counted per organisation. Canned answers are set on the server before a call, and
 * the fixture's recorder gathers contract violations throughout.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "client/account/account_api.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/account/account_api_test_support.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;
using ::testing::Pair;
using testing::AccountAPITest;
using testing::failureOf;

// The source file each recorded violation is expected to name.
constexpr const char* kFile = "VeltoClient/organisation_operations.cpp";

using Holdings = std::map<std::string, OrgHoldings>;

TEST_F(AccountAPITest, SendsEachOrgOperationsInputObject) {
  // One answer serves every call in the table, so it holds each field that any of them insists on.
  // Training is enabled here because the table turns it on, and an answer saying the opposite
  // would fail the call.
  core.onPrefix("POST", "/agent/api/v1/",
                Reply::json(R"({"org":{"id":"o1","name":"Acme"},"decisionTraining":{"enabled":true},
                               "words":"Gone.","blocked":false})"));
  // Bodies are compared as text, with keys in alphabetical order. Names are trimmed before sending
  // but org ids are not: " o1" stays as it is. A user id that is set but empty is still sent,
  // while unset fields are left out. A dry run uses the same tool as the deletion, and only dryRun
  // sets them apart.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    std::string body;
  } cases[] = {
      {"org of the server's choice", [&] { (void)api.org(); }, "velto_org_show", "{}"},
      {"org", [&] { (void)api.org("o1"); }, "velto_org_show", R"({"orgId":"o1"})"},
      {"training", [&] { (void)api.setDecisionTraining("o1", true); }, "velto_org_training_set",
       R"({"enabled":true,"orgId":"o1"})"},
      {"rename", [&] { (void)api.renameOrg(" o1", "  Acme  "); }, "velto_org_update",
       R"({"name":"Acme","orgId":" o1"})"},
      {"member by email", [&] { (void)api.setOrgMember({.org = "o1", .email = "a@x.org", .role = "admin"}); },
       "velto_org_member_set", R"({"email":"a@x.org","orgId":"o1","role":"admin"})"},
      {"member removed by id",
       [&] { (void)api.setOrgMember({.org = "o1", .userID = "", .remove = true}); },
       "velto_org_member_set", R"({"orgId":"o1","remove":true,"userId":""})"},
      {"dry run", [&] { (void)api.deletion("o1"); }, "velto_org_delete",
       R"({"dryRun":true,"orgId":"o1"})"},
      {"delete", [&] { (void)api.deleteOrg("o1"); }, "velto_org_delete", R"({"orgId":"o1"})"},
      {"leave", [&] { (void)api.leaveOrg("o 1"); }, "velto_org_leave", R"({"orgId":"o 1"})"},
      {"create", [&] { (void)api.createOrg(" Acme ", OrgMark("aB", "Teal")); }, "velto_org_create",
       R"({"mark":{"color":"Teal","letter":"aB"},"name":"Acme"})"},
      {"create without mark", [&] { (void)api.createOrg("Acme"); }, "velto_org_create",
       R"({"name":"Acme"})"},
      {"update mark only", [&] { (void)api.updateOrg("o1", std::nullopt, OrgMark("A", "sky")); },
       "velto_org_update", R"({"mark":{"color":"sky","letter":"A"},"orgId":"o1"})"},
      {"update name only", [&] { (void)api.updateOrg("o1", std::string(80, 'n'), std::nullopt); },
       "velto_org_update", R"({"name":")" + std::string(80, 'n') + R"(","orgId":"o1"})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AccountAPITest, RefusesBrokenOrgPreconditionsWithoutSending) {
  // An answer is ready for any tool, so a call that got past its check would be counted as a
  // request below.
  core.onPrefix("POST", "/agent/api/v1/", Reply::json("{}"));
  // The phrase tells which rule stopped the call. "an org by its id" is the strict rule and
  // refuses blanks, line breaks and 65 characters. "an org" only refuses an empty one, which is
  // why leaving "o 1" is sent in the test above. The name limits differ too: 81 characters are too
  // many when creating, while renaming is tested with 121.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"org id with a space", [&] { (void)api.org("o 1"); }, "an org by its id"},
      {"training without org", [&] { (void)api.setDecisionTraining("", true); }, "an org"},
      {"rename of 121", [&] { (void)api.renameOrg("o1", std::string(121, 'n')); },
       "an org and a name"},
      {"rename without org", [&] { (void)api.renameOrg("", "Acme"); }, "an org and a name"},
      {"member without org", [&] { (void)api.setOrgMember({.org = "", .email = "a@x"}); },
       "an org"},
      {"member by both", [&] { (void)api.setOrgMember({.org = "o1", .email = "a@x", .userID = "u1"}); },
       "someone, by email or by user id"},
      {"member by neither",
       [&] { (void)api.setOrgMember({.org = "o1"}); },
       "someone, by email or by user id"},
      {"role owner", [&] { (void)api.setOrgMember({.org = "o1", .email = "a@x", .role = "owner"}); },
       "admin or member"},
      {"dry run of a bad id", [&] { (void)api.deletion(std::string(65, 'o')); },
       "an org by its id"},
      {"delete of a bad id", [&] { (void)api.deleteOrg(""); }, "an org by its id"},
      {"leave without org", [&] { (void)api.leaveOrg(""); }, "an org"},
      {"create of 81", [&] { (void)api.createOrg(std::string(81, 'n')); },
       "a name of up to 80 characters"},
      {"create with three letters", [&] { (void)api.createOrg("Acme", OrgMark("ABC", "sky")); },
       "a mark's letter and colour"},
      {"create with a long colour",
       [&] { (void)api.createOrg("Acme", OrgMark("A", std::string(33, 'c'))); },
       "a mark's letter and colour"},
      {"update of a bad id", [&] { (void)api.updateOrg("o\n1", "Acme", std::nullopt); },
       "an org by its id"},
      {"update with a blank name", [&] { (void)api.updateOrg("o1", "  ", std::nullopt); },
       "a name of up to 80 characters"},
      {"update with nothing", [&] { (void)api.updateOrg("o1", std::nullopt, std::nullopt); },
       "a name or a mark to set"},
      {"update with a bad mark", [&] { (void)api.updateOrg("o1", std::nullopt, OrgMark("", "sky")); },
       "a mark's letter and colour"},
      {"holdings of none", [&] { (void)api.holdings({}); }, "orgs by their ids"},
      {"holdings of a bad id", [&] { (void)api.holdings({"o1", "o 2"}); }, "orgs by their ids"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder keeps the violations of earlier cases, so each case is measured by growth from
    // here.
    const std::size_t before = contracts.violations().size();
    EXPECT_TRUE(failureOf<UnexpectedFailure>(c.call).has_value());
    const auto violations = contracts.violations();
    // Must stop the test on failure, because back() on an empty list is undefined.
    ASSERT_GE(violations.size(), before + 1);
    EXPECT_THAT(violations.back(), IsViolation(ContractKind::precondition, c.phrase, kFile));
  }
  // Checked once after the loop, so it covers all the cases together.
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(AccountAPITest, ReadsOrgAnswers) {
  // The person comes without a name or role, and the view fills in "Someone" and leaves the role
  // unset.
  answer("velto_org_show", R"({"org":{"id":"o1","name":"Acme","admin":true},
                               "people":[{"userId":"u1","you":true}]})");
  const OrgView view = api.org("o1");
  EXPECT_TRUE(view.admin);
  EXPECT_THAT(view.people, ElementsAre(OrgView::Person{"u1", "Someone", std::nullopt, false, true}));

  // The answer has no words of its own, so the caller gets the stock "Saved.".
  answer("velto_org_training_set", R"({"decisionTraining":{"enabled":false}})");
  EXPECT_EQ(api.setDecisionTraining("o1", false), "Saved.");
  answer("velto_org_delete", R"({"words":" Deletes 3 spaces. ","blocked":true})");
  EXPECT_EQ(api.deletion("o1"), (OrgDeletion{"Deletes 3 spaces.", true}));
  // Silence is read in opposite ways: an answer without "deleted" means the org was not deleted,
  // while one without "left", further down, means the caller did leave. Only an explicit false
  // turns the latter round.
  answer("velto_org_delete", "{}");
  EXPECT_FALSE(api.deleteOrg("o1"));
  answer("velto_org_delete", R"({"deleted":true})");
  EXPECT_TRUE(api.deleteOrg("o1"));
  answer("velto_org_leave", "{}");
  EXPECT_TRUE(api.leaveOrg("o1"));
  answer("velto_org_leave", R"({"left":false})");
  EXPECT_FALSE(api.leaveOrg("o1"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AccountAPITest, FailsAsUnreadableWhenAnOrgAnswerSaysTooLittle) {
  // These gaps get no default because the caller would be misled. A training answer has to confirm
  // the very value asked for, so false after asking for true fails just like no answer at all. A
  // dry run needs both its words and the blocked flag.
  const testing::UnreadableCase cases[] = {
      {"org without org", "velto_org_show", R"({"people":[]})", [&] { (void)api.org(); }},
      {"training opposite", "velto_org_training_set", R"({"decisionTraining":{"enabled":false}})",
       [&] { (void)api.setDecisionTraining("o1", true); }},
      {"training unsaid", "velto_org_training_set", "{}",
       [&] { (void)api.setDecisionTraining("o1", true); }},
      {"blank words", "velto_org_delete", R"({"words":"  ","blocked":false})",
       [&] { (void)api.deletion("o1"); }},
      {"no blocked", "velto_org_delete", R"({"words":"Gone."})", [&] { (void)api.deletion("o1"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.tool, c.answer);
    // The whole error is compared, so it has to name the tool that gave the answer.
    EXPECT_THAT(failureOf<VeltoError>(c.call), Optional(VeltoError::unreadable(c.tool)));
  }
  // A poor answer is the server's doing, so it surfaces as a VeltoError and must not be recorded
  // as a broken contract.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Entries of a list: the org badge of each, or a bare entry for none.
std::string entries(std::string_view list, std::initializer_list<std::string_view> orgs) {
  // For the list "spaces" and the orgs "a" and "", this gives
  // {"spaces":[{"org":{"id":"a"}},{"name":"x"}]}.
  std::string json = R"({")" + std::string(list) + R"(":[)";
  bool first = true;
  for (const std::string_view org : orgs) {
    if (!first) json += ",";
    first = false;
    json += org.empty() ? std::string(R"({"name":"x"})")
                        : R"({"org":{"id":")" + std::string(org) + R"("}})";
  }
  return json + "]}";
}

TEST_F(AccountAPITest, CountsHoldingsPerRequestedOrg) {
  answer("velto_spaces", entries("spaces", {"a", "a", "b", "c", ""}));
  answer("velto_keys", entries("keys", {"b", "", "a"}));
  // A cap tied to a space object isn't counted: of the three for "a", the one with space "s" drops
  // out and two remain. A null space or a plain string such as "s1" doesn't tie it. The id "a b"
  // is no valid badge and "loose" is no object, so both count as entries without an org. They are
  // ignored when several orgs are asked for and added when there is one, giving "a" 2 + 2 = 4.
  answer("velto_caps", R"({"caps":[{"org":{"id":"a"}},{"org":{"id":"a"},"space":{"id":"s"}},
      {"org":{"id":"a"},"space":null},{"org":{"id":"b"},"space":"s1"},{"org":{"id":"a b"}},
      "loose"]})");

  EXPECT_THAT(api.holdings({"a", "b"}),
              ElementsAre(Pair("a", OrgHoldings{2, 1, 2}), Pair("b", OrgHoldings{1, 1, 1})));
  // One org: entries without a badge (or with a broken one) are its own.
  EXPECT_THAT(api.holdings({"a"}), ElementsAre(Pair("a", OrgHoldings{3, 2, 4})));
  // The same org twice is two ids as far as loose entries go.
  EXPECT_THAT(api.holdings({"a", "a"}), ElementsAre(Pair("a", OrgHoldings{2, 1, 2})));
  // Nothing carries the badge "z", so it gets just the loose entries: one space, one key and two
  // caps. Badges of other orgs are never handed to it.
  EXPECT_THAT(api.holdings({"z"}), ElementsAre(Pair("z", OrgHoldings{1, 1, 2})));
  // Looks through all requests of the test, since the three calls may arrive in any order.
  for (const char* tool : {"velto_spaces", "velto_keys", "velto_caps"}) {
    bool called = false;
    for (const auto& request : core.requests()) called |= request.path == testing::toolPath(tool);
    EXPECT_TRUE(called) << tool;
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AccountAPITest, CountsOnlyTheFirst5000EntriesOfAList) {
  // Starts with 5001 entries for "a". One for "b" is then appended at index 5001, and index 5000
  // is overwritten with "b" as well. That leaves "a" at 0 to 4999 and "b" just past the limit, so
  // counting one entry too many would show up as a space for "b".
  JSONValue::Array spaces(5001, JSONValue::Object{{"org", JSONValue::Object{{"id", "a"}}}});
  spaces.push_back(JSONValue::Object{{"org", JSONValue::Object{{"id", "b"}}}});
  spaces[5000] = JSONValue::Object{{"org", JSONValue::Object{{"id", "b"}}}};
  answer("velto_spaces", JSONValue(JSONValue::Object{{"spaces", spaces}}).encoded());
  // A list that is an object, or missing altogether as in the caps answer below, counts as empty
  // and doesn't fail the call.
  answer("velto_keys", R"({"keys":{"a":1}})");
  answer("velto_caps", "{}");
  EXPECT_THAT(api.holdings({"a", "b"}),
              ElementsAre(Pair("a", OrgHoldings{5000, 0, 0}), Pair("b", OrgHoldings{})));
}

}  // namespace
}  // namespace velto
