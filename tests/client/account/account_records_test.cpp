/*
 * Checks how the account records are built from JSON, without a server or an AccountAPI. Two
 * styles of reading are covered. The read functions and the AccountSelf constructor are lenient:
 * they trim, convert, fall back or skip entries, and read returns nothing when an essential part
 * is missing. Records decoded through StoredForm want exact keys and throw a DecodingError when a
 * required one is absent. Where a contract recorder is installed, it shows that odd input is
 * handled as data and does not trip a precondition.
 */
#include "client/account/account_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/core/stored_form.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

std::optional<AccountOrgs> readOrgs(std::string_view json) {
  return AccountOrgs::read(JSONValue::parse(json));
}

// Keeps the order of the list, so comparing with ElementsAre checks the placement of orgs as well
// as their presence.
std::vector<std::string> ids(const AccountOrgs& orgs) {
  std::vector<std::string> result;
  for (const auto& org : orgs.orgs) result.push_back(org.id);
  return result;
}

// Each answer lacks a usable person or a usable org, and either gap makes the whole read return
// nothing. A person id may have at most 200 characters and no space; the case of 201 adds one p to
// id200.
TEST(AccountOrgs, NeedsASignedInPersonAndAnOrg) {
  ScopedContractRecorder contracts;
  const std::string id200(200, 'p');
  const struct {
    const char* name;
    std::string json;
  } cases[] = {
      {"no person", R"({"org":{"id":"o1"}})"},
      {"empty person id", R"({"person":{"id":""},"org":{"id":"o1"}})"},
      {"person id with a space", R"({"person":{"id":"p 1"},"org":{"id":"o1"}})"},
      {"person id of 201", R"({"person":{"id":")" + id200 + R"(p"},"org":{"id":"o1"}})"},
      {"neither orgs nor org", R"({"person":{"id":"p1"}})"},
      {"only unreadable orgs", R"({"person":{"id":"p1"},"orgs":[{"id":""},3]})"},
      {"not an object", R"([{"person":{"id":"p1"}}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readOrgs(c.json), std::nullopt);
  }
  // At exactly 200 characters the id is accepted. With no orgs list, the single org becomes the
  // list and the active org.
  const auto alone = readOrgs(R"({"person":{"id":")" + id200 + R"("},"org":{"id":"o1"}})");
  ASSERT_TRUE(alone.has_value());
  EXPECT_EQ(alone->person, id200);
  EXPECT_THAT(ids(*alone), ElementsAre("o1"));
  EXPECT_EQ(alone->active, "o1");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Covers the cut-off and the choice of the active org, which is the answer's org if readable, else
// the personal one, else the first.
TEST(AccountOrgs, ReadsTheFirstHundredOnceAndPlacesTheOrgWorkedIn) {
  ScopedContractRecorder contracts;
  JSONValue::Array many;
  for (int i = 0; i < 150; ++i) many.push_back(JSONValue::Object{{"id", "o" + std::to_string(i)}});
  // Entry 5 now repeats the id of entry 1 and lies within the first hundred, so it takes up a
  // place without adding an org.
  many[5] = JSONValue::Object{{"id", "o1"}, {"name", "Repeat"}};
  JSONValue::Object answer{{"person", JSONValue::Object{{"id", "p1"}}}, {"orgs", many}};
  const auto hundred = AccountOrgs::read(answer);
  ASSERT_TRUE(hundred.has_value());
  // The cut to 100 entries comes before duplicates are removed: entries 0 to 99 less one repeat
  // leave 99, ending at o99. The other order would give 100, ending at o100.
  EXPECT_EQ(hundred->orgs.size(), 99u);
  EXPECT_EQ(hundred->orgs[1].name, "An org") << "the first of a repeated id stays";
  EXPECT_EQ(hundred->orgs.back().id, "o99");
  EXPECT_EQ(hundred->active, "o0");

  const std::string list =
      R"("orgs":[{"id":"a","name":"A"},{"id":"b","kind":"personal"},{"id":"c"}])";
  const auto known = readOrgs(R"({"person":{"id":"p1"},)" + list + R"(,"org":{"id":"c"}})");
  EXPECT_THAT(ids(*known), ElementsAre("a", "b", "c"));
  EXPECT_EQ(known->active, "c");
  // An org worked in that is not in the list is appended at the end, so active still refers to a
  // member of orgs.
  const auto added = readOrgs(R"({"person":{"id":"p1"},)" + list + R"(,"org":{"id":"d"}})");
  EXPECT_THAT(ids(*added), ElementsAre("a", "b", "c", "d"));
  EXPECT_EQ(added->active, "d");
  // With no org in the answer, the personal org b is chosen although a stands before it.
  const auto personal = readOrgs(R"({"person":{"id":"p1"},)" + list + "}");
  EXPECT_EQ(personal->active, "b");
  EXPECT_THAT(personal->personal(), Optional(AccountOrg("b", "Personal", true, std::nullopt,
                                                        std::nullopt)));
  // An org that is a number is treated as absent, and with no personal org the first one becomes
  // active.
  const auto first = readOrgs(R"({"person":{"id":"p1"},"orgs":[{"id":"x"},{"id":"y"}],"org":7})");
  EXPECT_EQ(first->active, "x");
  EXPECT_EQ(first->personal(), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A boolean personal outranks kind, and a personal org is called "Personal" whatever name it came
// with. For the role, a recognised text such as member outranks the admin flag; an unknown one
// such as owner leaves the decision to the flag. A flag sent as text is ignored.
TEST(AccountOrg, ReadsPersonalAndRoleFromTheirFallbacks) {
  ScopedContractRecorder contracts;
  const struct {
    const char* name;
    std::string json;
    bool personal;
    std::string orgName;
    std::optional<std::string> role;
  } cases[] = {
      {"boolean wins over kind", R"({"id":"o","personal":false,"kind":"personal","name":"A"})",
       false, "A", std::nullopt},
      {"kind personal", R"({"id":"o","kind":"personal","name":"A"})", true, "Personal",
       std::nullopt},
      {"other role, admin true", R"({"id":"o","role":"owner","admin":true})", false, "An org",
       "admin"},
      {"role member, admin true", R"({"id":"o","role":"member","admin":true})", false, "An org",
       "member"},
      {"admin false", R"({"id":"o","admin":false})", false, "An org", "member"},
      {"admin as text", R"({"id":"o","admin":"true"})", false, "An org", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto org = AccountOrg::read(JSONValue::parse(c.json));
    ASSERT_TRUE(org.has_value());
    EXPECT_EQ(org->personal, c.personal);
    EXPECT_EQ(org->name, c.orgName);
    EXPECT_EQ(org->role, c.role);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AccountSelf, ReadsNameAliasesAndTimeZone) {
  ScopedContractRecorder contracts;
  // A blank name gives way to display_name. Alias objects are searched key by key, so the
  // fractional value 1.5 is passed over for the name "Al", while the whole number 7 becomes "7".
  // Bare numbers and null are skipped, the second "ada" is dropped, and one empty alias remains.
  const AccountSelf self(JSONValue::parse(R"({
    "self": {"name": "   ", "display_name": " Ada L "},
    "aliases": ["ada", {"value": "ada@x.org"}, {"alias": 7}, {"value": 1.5, "name": " Al "},
                "ada", "", {"value": "  "}, 3, null],
    "timeZone": " Europe/Paris"})"));
  EXPECT_EQ(self.name, "Ada L");
  EXPECT_THAT(self.aliases, ElementsAre("ada", "ada@x.org", "7", "Al", ""));
  EXPECT_EQ(self.timeZone, " Europe/Paris");

  // A whole number is accepted as a name and turned into text.
  EXPECT_EQ(AccountSelf(JSONValue::parse(R"({"self":{"name":42}})")).name, "42");
  // A name outside self is not used, and aliases that are not an array count as none.
  EXPECT_EQ(AccountSelf(JSONValue::parse(R"({"name":"Top","aliases":{"a":"b"}})")),
            AccountSelf(std::nullopt, {}, std::nullopt));
  // A zone of 65 characters from the server is dropped quietly, whereas the same length passed to
  // setTimeZone is a broken precondition.
  EXPECT_EQ(AccountSelf(JSONValue::parse(R"({"timeZone":")" + std::string(65, 'z') + R"("})"))
                .timeZone,
            std::nullopt);
  EXPECT_EQ(AccountSelf(JSONValue::parse(R"({"timeZone":3})")).timeZone, std::nullopt);
  EXPECT_EQ(AccountSelf(JSONValue::parse("[]")), AccountSelf(std::nullopt, {}, std::nullopt));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Reading removes repeats, but building the record directly leaves that duty to the caller. This
  // comes last because the violation it records would spoil the check for an empty recorder above.
  const AccountSelf twice(std::nullopt, {"a", "a"}, std::nullopt);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "each alias once",
                                      "VeltoClient/account_records.cpp")));
}

// Both url and code are required, while the picture is optional and is decoded from base64 when
// qrPNG is called.
TEST(HandoffCode, DecodesWithExactKeysAndReadsTheQRPicture) {
  EXPECT_THROW(static_cast<void>(StoredForm::decodeJSON<HandoffCode>(R"({"url":"https://x"})")),
               DecodingError);
  const auto plain = StoredForm::decodeJSON<HandoffCode>(R"({"url":"u","code":"c"})");
  EXPECT_EQ(plain.qrPNG(), std::nullopt);
  const auto picture =
      StoredForm::decodeJSON<HandoffCode>(R"({"url":"u","code":"c","qrPngBase64":"iVBO"})");
  // The four characters iVBO stand for 24 bits, hence three bytes: 0x89, 0x50 and 0x4E, the start
  // of the PNG signature.
  EXPECT_THAT(picture.qrPNG(), Optional(ElementsAre(0x89, 'P', 'N')));
  // The JSON escape puts a line break inside the base64 text. It is not skipped: the whole picture
  // is given up, while the record itself still decodes.
  const auto broken =
      StoredForm::decodeJSON<HandoffCode>(R"({"url":"u","code":"c","qrPngBase64":"iVBO\niVBO"})");
  EXPECT_EQ(broken.qrPNG(), std::nullopt);
  // Raw values match by exact case, so "Phone" is no target.
  EXPECT_EQ(fromRawValue<HandoffTarget>("browser"), HandoffTarget::browser);
  EXPECT_EQ(fromRawValue<HandoffTarget>("Phone"), std::nullopt);
}

// Of the words, address may be missing, but leaving out never makes the decoding fail.
TEST(MailLearning, DecodesWithExactKeys) {
  const std::string words =
      R"("intro":"i","title":"t","sub":"s","people":"p","accounts":"a","never":"n")";
  const auto learning = StoredForm::decodeJSON<MailLearning>(
      R"({"mail":true,"people":[{"key":"k","name":"N","line":"l","add":"+","addresses":["a@x"]}],
          "words":{)" + words + "}}");
  EXPECT_TRUE(learning.mail);
  EXPECT_EQ(learning.words.address, std::nullopt);
  EXPECT_THAT(learning.people, ElementsAre(MailLearning::Person{"k", "N", "l", "+", {"a@x"}}));
  EXPECT_THROW(static_cast<void>(StoredForm::decodeJSON<MailLearning>(
                   R"({"mail":true,"people":[],"words":{"intro":"i","title":"t","sub":"s",
                       "people":"p","accounts":"a"}})")),
               DecodingError);
}

// Snake-case spellings are not taken as substitutes: core_id and active_caps leave their fields
// empty without an error. A missing person, by contrast, is an error.
TEST(AccountStatus, ReadsCountsOnlyUnderTheirExactKeys) {
  const auto status = StoredForm::decodeJSON<AccountStatus>(
      R"({"person":{"id":"p1","core_id":"c"},"counts":{"approvals":2,"active_caps":4,
          "waitingOnYou":1}})");
  EXPECT_EQ(status.person.coreId, std::nullopt);
  ASSERT_TRUE(status.counts.has_value());
  EXPECT_EQ(status.counts->approvals, 2);
  EXPECT_EQ(status.counts->activeCaps, std::nullopt);
  EXPECT_EQ(status.counts->waitingOnYou, 1);
  EXPECT_THROW(static_cast<void>(StoredForm::decodeJSON<AccountStatus>(R"({"org":{"id":"o"}})")),
               DecodingError);
}

// Both an id and a name that is not blank are needed; otherwise there is no view at all.
TEST(OrgView, ReadsTheOrgOrNothing) {
  const struct {
    const char* name;
    std::string json;
  } none[] = {
      {"no org", R"({"people":[]})"},
      {"blank org name", R"({"org":{"id":"o1","name":"   "}})"},
      {"no org id", R"({"org":{"name":"Acme"}})"},
      {"empty", "{}"},
  };
  for (const auto& c : none) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OrgView::read(JSONValue::parse(c.json)), std::nullopt);
  }
  // The numeric id becomes the text "12", but admin must be a real boolean, so the text "true"
  // grants nothing.
  const auto view = OrgView::read(JSONValue::parse(R"({"org":{"id":12,"name":" Acme ",
      "admin":"true","personal":true}})"));
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->id, "12");
  EXPECT_EQ(view->name, "Acme");
  EXPECT_FALSE(view->admin);
  EXPECT_TRUE(view->personal);
  EXPECT_THAT(view->people, IsEmpty());
}

// A bad entry costs just that entry, not the whole list of people. Ids are compared after
// conversion to text, so the later "5" repeats the number 5 and is dropped. A missing name falls
// back to the trimmed email and then to "Someone", and the role must be exactly "admin", so
// "Admin" does not count.
TEST(OrgView, ReadsPeopleTrainingAndPlanLeniently) {
  const auto view = OrgView::read(JSONValue::parse(R"({
    "org": {"id": "o1", "name": "Acme"},
    "people": [
      {"userId": 5, "name": " Ann ", "email": "ann@x.org", "role": "admin", "you": true},
      {"userId": 1.5}, {"userId": "  "}, {"name": "No id"}, "u9",
      {"userId": " u2 ", "email": "  bo@x.org "},
      {"userId": "u3", "role": "Admin", "you": "yes"},
      {"userId": "5", "name": "Repeat"}
    ],
    "decisionTraining": {"enabled": "on",
                         "words": {"title": "T", "text": "X", "toggle": "G", "unknown": "U"}},
    "plan": {"title": "Team", "text": "For teams"}})"));
  ASSERT_TRUE(view.has_value());
  EXPECT_THAT(view->people,
              ElementsAre(OrgView::Person{"5", "Ann", "ann@x.org", true, true},
                          OrgView::Person{"u2", "bo@x.org", "bo@x.org", false, false},
                          OrgView::Person{"u3", "Someone", std::nullopt, false, false}));
  // An enabled value that is not a boolean leaves the state unknown but keeps the section, since
  // its words are complete.
  EXPECT_THAT(view->training,
              Optional(OrgView::DecisionTraining{std::nullopt, "T", "X", "G", "U"}));
  // This plan has a title and a text but no decisionModel, and without one no plan is returned.
  EXPECT_EQ(view->plan, std::nullopt);

  // Here the state is valid but the toggle word is missing, which drops the whole section.
  const auto noToggle = OrgView::DecisionTraining::read(
      JSONValue::parse(R"({"enabled":true,"words":{"title":"T","text":"X","unknown":"U"}})"));
  EXPECT_EQ(noToggle, std::nullopt);
  EXPECT_THAT(OrgView::Plan::read(JSONValue::parse(
                  R"({"title":"Team","text":"For teams","decisionModel":" Fast "})")),
              Optional(OrgView::Plan{"Team", "For teams", "Fast"}));
}

}  // namespace
}  // namespace velto
