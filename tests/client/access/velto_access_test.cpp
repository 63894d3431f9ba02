/*
 * Drives the access API against stored answers: a test puts an answer under a tool name, calls the
 * api, then looks at the decoded value or the thrown error, the request body that went out and the
 * contract violations recorded on the way. The answer has to be stored before the call that reads
 * it. Requests and violations pile up in the fixture, so tests with several calls clear the
 * requests or compare violation counts. Reads are tested for how much bad data they forgive,
 * writes for the exact body they send and the arguments they refuse.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/access/velto_access_api.h"
#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/access/access_test_json.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::accented;
using testing::failureOf;

// The file name a recorded precondition violation has to carry, so that a refusal raised by
// another layer doesn't pass for one of the API's own.
constexpr const char* kFile = "VeltoClient/velto_access.cpp";
// Has 26 characters, upper-case letters and digits, which is the form a rule id needs in order to
// be read from a rule list.
constexpr const char* kRuleID = "01HQZ8XK3M9P2R4T6V8W0Y1A2B";
const std::string kHash(64, 'a');

// The state defaults to pending because a waiting request in another state makes the whole view
// unreadable.
JSONValue grantJSON(const std::string& id, const std::string& state = "pending") {
  return JSONValue::Object{{"id", id}, {"action", "work.status"}, {"state", state}};
}

JSONValue personJSON(const std::string& id) {
  return JSONValue::Object{{"id", id}, {"name", "Person " + id}, {"level", "member"}};
}

JSONValue capJSON(const std::string& id) {
  return JSONValue::Object{{"id", id}, {"label", "Cap " + id}};
}

// An access view answer with the given lists.
std::string viewJSON(JSONValue::Array waiting, JSONValue::Array grants = {},
                     JSONValue::Array people = {}, JSONValue::Array spaces = {},
                     JSONValue::Array caps = {}) {
  return JSONValue(JSONValue::Object{
                       {"people", std::move(people)},
                       {"spaces", std::move(spaces)},
                       {"waiting", std::move(waiting)},
                       {"advanced", JSONValue::Object{{"caps", std::move(caps)},
                                                      {"grants", std::move(grants)}}}})
      .encoded();
}

// Keeps order and repeats, so a comparison with ElementsAre also proves that duplicates were
// dropped by the API and not here.
std::vector<std::string> idsOf(const std::vector<VeltoGrant>& grants) {
  std::vector<std::string> ids;
  for (const VeltoGrant& grant : grants) ids.push_back(grant.id);
  return ids;
}

class VeltoAccessTest : public testing::ToolAPITest<VeltoAccessAPI> {
 protected:
  // Throws runs the call itself, so the call is handed over unevaluated. The message is compared
  // whole, with the tool name in it, which catches an error blamed on the wrong tool.
  void expectUnreadable(const std::function<void()>& call, const std::string& tool) {
    EXPECT_THAT(call, Throws<VeltoError>(IsVeltoError(
                          VeltoError::Code::unreadable,
                          "Velto's answer to " + tool +
                              " couldn't be read. This app may need an update.")));
  }
};

// Each list holds entries that must go. Waiting g1, g2, g1 becomes g1, g2. Of the grants, g2 goes
// because it is already waiting, and the first g3 wins, so its state is revoked and not expired.
// p2 has no level, s2 no name and c2 no label; they are skipped without making the view
// unreadable.
TEST_F(VeltoAccessTest, ViewReadsThePageAndKeepsEachGrantIDOnce) {
  answer("velto_access_view",
         viewJSON({grantJSON("g1"), grantJSON("g2"), grantJSON("g1")},
                  {grantJSON("g2", "allowed"), grantJSON("g3", "revoked"),
                   grantJSON("g3", "expired")},
                  {personJSON("p1"), JSONValue::Object{{"id", "p2"}, {"name", "No level"}},
                   personJSON("p3")},
                  {JSONValue::Object{{"id", "s1"}, {"name", "Team"}, {"canAsk", true}},
                   JSONValue::Object{{"id", "s2"}}},
                  {capJSON("c1"), JSONValue::Object{{"id", "c2"}}}));
  const AccessView view = api.view();
  EXPECT_EQ(onlyBody("velto_access_view"), "{}");
  EXPECT_THAT(idsOf(view.waiting), ElementsAre("g1", "g2"));
  ASSERT_THAT(idsOf(view.grants), ElementsAre("g3"));
  EXPECT_EQ(view.grants[0].state, VeltoGrant::State::revoked);
  ASSERT_EQ(view.people.size(), 2u);
  EXPECT_EQ(view.people[1].id, "p3");
  EXPECT_THAT(view.spaces, ElementsAre(AccessSpace{"s1", "Team", true, false}));
  EXPECT_THAT(view.caps, ElementsAre(AccessCap{"c1", "Cap c1", std::nullopt, std::nullopt}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A bad person, space or cap is skipped, but a list that is absent or of another type refuses the
// whole view. So does an advanced part that is missing or an array, and an answer that isn't an
// object.
TEST_F(VeltoAccessTest, ViewIsUnreadableWithoutItsLists) {
  const char* cases[] = {
      R"({"spaces":[],"waiting":[],"advanced":{"caps":[],"grants":[]}})",
      R"({"people":[],"spaces":{},"waiting":[],"advanced":{"caps":[],"grants":[]}})",
      R"({"people":[],"spaces":[],"advanced":{"caps":[],"grants":[]}})",
      R"({"people":[],"spaces":[],"waiting":[]})",
      R"({"people":[],"spaces":[],"waiting":[],"advanced":{"caps":[]}})",
      R"({"people":[],"spaces":[],"waiting":[],"advanced":{"caps":null,"grants":[]}})",
      R"({"people":[],"spaces":[],"waiting":[],"advanced":[[],[]]})",
      R"([])",
  };
  for (const char* json : cases) {
    SCOPED_TRACE(json);
    answer("velto_access_view", json);
    expectUnreadable([&] { (void)api.view(); }, "velto_access_view");
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The bound of 200 is applied before the entries are read. Of 250 requests, a bad one at index 229
// is never looked at and 200 come back; at index 149 it lies inside the bound and refuses the
// view. Grants are stricter here than people, spaces and caps.
TEST_F(VeltoAccessTest, ViewReadsTheFirstTwoHundredGrantsEachOfWhichMustRead) {
  // Gives the good requests distinct ids, so that dropping repeats can't change the count, and
  // puts one with neither action nor state at the given index.
  const auto waitingWithUnreadable = [](std::size_t unreadable) {
    JSONValue::Array waiting;
    for (std::size_t i = 0; i < 250; ++i) {
      waiting.push_back(i == unreadable ? JSONValue::Object{{"id", "bad"}}
                                        : grantJSON("w" + std::to_string(i)));
    }
    return waiting;
  };
  answer("velto_access_view", viewJSON(waitingWithUnreadable(229)));
  EXPECT_EQ(api.view().waiting.size(), 200u);

  answer("velto_access_view", viewJSON(waitingWithUnreadable(149)));
  expectUnreadable([&] { (void)api.view(); }, "velto_access_view");

  answer("velto_access_view", viewJSON({}, {grantJSON("g1"), JSONValue::Object{{"id", "g2"}}}));
  expectUnreadable([&] { (void)api.view(); }, "velto_access_view");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(VeltoAccessTest, ViewWithAWaitingRequestNotPendingIsUnreadable) {
  answer("velto_access_view", viewJSON({grantJSON("g1"), grantJSON("g2", "allowed")}));
  expectUnreadable([&] { (void)api.view(); }, "velto_access_view");
  // A later repeat of a pending request's id is dropped before the states are judged.
  answer("velto_access_view", viewJSON({grantJSON("g1"), grantJSON("g1", "denied")}));
  EXPECT_THAT(idsOf(api.view().waiting), ElementsAre("g1"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The bounds count entries as sent, not entries kept. Of 600 caps the first 500 are looked at, and
// those at 0, 100, 200, 300 and 400 have no label, which leaves 495 ending at c499; counting kept
// ones would end at c505. People stop at 200, and the bad p10 leaves 199.
TEST_F(VeltoAccessTest, ViewKeepsTheReadableAmongTheFirstBoundedEntries) {
  JSONValue::Array caps;
  for (std::size_t i = 0; i < 600; ++i) {
    caps.push_back(i % 100 == 0 ? JSONValue::Object{{"id", "no label"}}
                                : capJSON("c" + std::to_string(i)));
  }
  JSONValue::Array people;
  for (std::size_t i = 0; i < 250; ++i) people.push_back(personJSON("p" + std::to_string(i)));
  people[10] = JSONValue::Object{{"id", "p10"}};
  answer("velto_access_view", viewJSON({}, {}, std::move(people), {}, std::move(caps)));
  const AccessView view = api.view();
  EXPECT_EQ(view.caps.size(), 495u);
  EXPECT_EQ(view.caps.back().id, "c499");
  EXPECT_EQ(view.people.size(), 199u);
  EXPECT_EQ(view.people.back().id, "p199");
}

// The first 200 entries are two with the same id, one in lower case and 197 generated ones. The
// repeat and the lower-case id are dropped, the latter although it has the right length of 26, so
// 1 + 197 = 198 rules remain and the last number is 100000 + 196.
TEST_F(VeltoAccessTest, RulesReadsTheFirstTwoHundredEachIDOnce) {
  JSONValue::Array rules;
  const auto rule = [](const std::string& id, const std::string& plain) {
    return JSONValue::Object{{"id", id}, {"plain", plain}, {"words", "as said"}};
  };
  rules.push_back(rule(kRuleID, "First"));
  rules.push_back(rule(kRuleID, "Again"));
  rules.push_back(rule("lowercase01234567890123456", "Refused"));
  for (int i = 0; i < 250; ++i) {
    std::string id = std::to_string(100000 + i);
    rules.push_back(rule(id + std::string(26 - id.size(), 'A'), "Rule"));
  }
  answer("velto_rule_list", JSONValue(JSONValue::Object{{"rules", std::move(rules)}}).encoded());
  const auto read = api.rules();
  EXPECT_EQ(onlyBody("velto_rule_list"), "{}");
  ASSERT_EQ(read.size(), 198u);
  EXPECT_EQ(read[0].plain, "First");
  EXPECT_EQ(read.back().id, "100196" + std::string(20, 'A'));

  for (const char* json : {R"({})", R"({"rules":{}})", R"({"rules":"none"})"}) {
    SCOPED_TRACE(json);
    answer("velto_rule_list", json);
    expectUnreadable([&] { (void)api.rules(); }, "velto_rule_list");
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Bodies are compared as text, so the members must come out sorted by name with nothing extra. An
// optional argument without a value leaves its member out instead of sending null. The person id
// with blanks around it goes out untrimmed, and AccessRuleChange::remove is sent as the word
// delete.
TEST_F(VeltoAccessTest, WritesSendExactInputs) {
  const VeltoGrantReview review{2, 3, kHash};
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    std::string body;
  } cases[] = {
      {"delete a rule", [&] { api.setRule(kRuleID, AccessRuleChange::remove); }, "velto_rule_set",
       std::string(R"({"action":"delete","rule":")") + kRuleID + R"("})"},
      {"a rule id of 26 characters of any kind",
       [&] { api.setRule(accented(26), AccessRuleChange::pause); }, "velto_rule_set",
       R"({"action":"pause","rule":")" + accented(26) + R"("})"},
      {"a level for now", [&] { api.setLevel(" p1 ", AccessLevel::spaceOnly, false); },
       "velto_trust_set", R"({"level":"space_only","personId":" p1 "})"},
      {"a level until off", [&] { api.setLevel("p1", AccessLevel::trusted, true); },
       "velto_trust_set", R"({"lasts":"until_off","level":"trusted","personId":"p1"})"},
      {"full without an end",
       [&] { api.setTreatment("p1", PersonTreatment::ChoiceID::full, std::nullopt); },
       "velto_person_treatment_set", R"({"choice":"full","personId":"p1"})"},
      {"full until off",
       [&] {
         api.setTreatment("p1", PersonTreatment::ChoiceID::full,
                          PersonTreatment::FullAccessEnds::untilOff);
       },
       "velto_person_treatment_set",
       R"({"choice":"full","fullAccessEnds":"until_off","personId":"p1"})"},
      {"works", [&] { api.setTreatment("p1", PersonTreatment::ChoiceID::works, std::nullopt); },
       "velto_person_treatment_set", R"({"choice":"works","personId":"p1"})"},
      {"a cap on", [&] { api.setPersonCap("p1", "mail", true); }, "velto_person_cap_set",
       R"({"cap":"mail","on":true,"personId":"p1"})"},
      {"empty preferences", [&] { api.setSharingPreferences(""); }, "velto_sharing_preferences",
       R"({"text":""})"},
      {"preferences of 4,000", [&] { api.setSharingPreferences(accented(4000)); },
       "velto_sharing_preferences", R"({"text":")" + accented(4000) + R"("})"},
      {"a space off", [&] { api.setSpace("s1", false); }, "velto_access_space_set",
       R"({"on":false,"spaceId":"s1"})"},
      {"decide without review",
       [&] { api.decide("g1", VeltoGrantChoice::deny, std::nullopt); },
       "velto_delegation_decide", R"({"choice":"deny","id":"g1"})"},
      {"decide with review", [&] { api.decide("g1", VeltoGrantChoice::standing, review); },
       "velto_delegation_decide",
       R"({"choice":"standing","id":"g1","review":{"revision":3,"scope_hash":")" + kHash +
           R"(","version":2}})"},
  };
  // None of the writes needs to make sense of its answer: an array of two words is accepted
  // without an error.
  for (const char* tool : {"velto_rule_set", "velto_trust_set", "velto_person_treatment_set",
                           "velto_person_cap_set", "velto_sharing_preferences",
                           "velto_access_space_set", "velto_delegation_decide"}) {
    answer(tool, R"(["any", "answer"])");
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases call the same tool, so the body of an earlier case has to go before onlyBody
    // looks for this one.
    core.clearRequests();
    c.call();
    EXPECT_EQ(onlyBody(c.tool), c.body);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The odd answers here don't make the call fail. A missing sent, or one given as text, counts as
// not sent; said is cut from 600 characters to 500, and blanks alone count as nothing said.
TEST_F(VeltoAccessTest, AskSameSendsTheSpaceOnlyWhenGivenAndReadsLeniently) {
  answer("velto_access_ask_same", R"({"said":")" + accented(600) + R"("})");
  EXPECT_EQ(api.askSame("p1", std::nullopt), (AskSameAnswer{false, accented(500)}));
  EXPECT_EQ(onlyBody("velto_access_ask_same"), R"({"personId":"p1"})");

  core.clearRequests();
  answer("velto_access_ask_same", R"({"sent":true,"said":"  "})");
  EXPECT_EQ(api.askSame("p1", "s1"), (AskSameAnswer{true, std::nullopt}));
  EXPECT_EQ(onlyBody("velto_access_ask_same"), R"({"personId":"p1","spaceId":"s1"})");

  answer("velto_access_ask_same", R"({"sent":"true"})");
  EXPECT_EQ(api.askSame("p1", std::nullopt), (AskSameAnswer{false, std::nullopt}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// An empty text is kept apart from no text: the first gives an empty string, a number or a missing
// member gives nullopt. Blanks and the line break survive. Reading cuts 5,000 characters to 4,000,
// whereas setSharingPreferences refuses 4,001 outright.
TEST_F(VeltoAccessTest, SharingPreferencesReturnTheTextAsSent) {
  const struct {
    const char* name;
    std::string json;
    std::optional<std::string> expected;
  } cases[] = {
      {"untrimmed", R"({"text":"  Only work things \n"})", "  Only work things \n"},
      {"empty", R"({"text":""})", ""},
      {"cut to 4,000", R"({"text":")" + accented(5000) + R"("})", accented(4000)},
      {"a number", R"({"text":42})", std::nullopt},
      {"missing", R"({})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core.clearRequests();
    answer("velto_sharing_preferences", c.json);
    EXPECT_EQ(api.sharingPreferences(), c.expected);
    EXPECT_EQ(onlyBody("velto_sharing_preferences"), "{}");
  }
}

// Each case breaks an argument rule and must throw, record one violation with its phrase, and send
// nothing. Several lengths sit just past a limit: a rule id is refused at 25 and 27 characters,
// while 26 passes in WritesSendExactInputs.
TEST_F(VeltoAccessTest, RefusesBrokenRulesWithoutSending) {
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"rule id of 25", [&] { api.setRule(std::string(25, 'A'), AccessRuleChange::pause); },
       "a rule named by its id"},
      {"rule id of 27", [&] { api.setRule(std::string(27, 'A'), AccessRuleChange::pause); },
       "a rule named by its id"},
      {"level for nobody", [&] { api.setLevel("", AccessLevel::member, false); },
       "someone named"},
      {"level for an id of 65",
       [&] { api.setLevel(std::string(65, 'p'), AccessLevel::member, false); }, "someone named"},
      {"an end with works",
       [&] {
         api.setTreatment("p1", PersonTreatment::ChoiceID::works,
                          PersonTreatment::FullAccessEnds::week);
       },
       "an end goes with full computer access only"},
      {"treatment for nobody",
       [&] { api.setTreatment("", PersonTreatment::ChoiceID::full, std::nullopt); },
       "someone named"},
      {"a cap of 41", [&] { api.setPersonCap("p1", std::string(41, 'c'), true); },
       "a cap named by its reach"},
      {"no cap", [&] { api.setPersonCap("p1", "", true); }, "a cap named by its reach"},
      {"ask nobody", [&] { (void)api.askSame("", std::nullopt); }, "someone named"},
      {"ask in an empty space", [&] { (void)api.askSame("p1", ""); },
       "a space named, when one is"},
      {"ask in a space of 201", [&] { (void)api.askSame("p1", std::string(201, 's')); },
       "a space named, when one is"},
      {"preferences of 4,001", [&] { api.setSharingPreferences(accented(4001)); },
       "a page of at most 4,000 characters"},
      {"no space", [&] { api.setSpace("", true); }, "a space named"},
      {"a space of 201", [&] { api.setSpace(std::string(201, 's'), true); }, "a space named"},
      {"no grant", [&] { api.decide("", VeltoGrantChoice::once, std::nullopt); },
       "a grant is named by its id"},
      {"a grant of 65",
       [&] { api.decide(std::string(65, 'g'), VeltoGrantChoice::once, std::nullopt); },
       "a grant is named by its id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Violations add up over the cases, so the count before the call is kept to tell this case's
    // violation from the earlier ones.
    const std::size_t before = contracts.violations().size();
    EXPECT_TRUE(failureOf<UnexpectedFailure>(c.call).has_value());
    const auto violations = contracts.violations();
    ASSERT_EQ(violations.size(), before + 1);
    EXPECT_THAT(violations.back(), IsViolation(ContractKind::precondition, c.phrase, kFile));
  }
  // The loop clears no requests, so one check at the end covers all the cases.
  EXPECT_EQ(core.requestCount(), 0u);
}

}  // namespace
}  // namespace velto
