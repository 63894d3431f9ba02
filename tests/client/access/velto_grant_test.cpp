/*
 * Checks which JSON reads as a grant and how its fields are taken from it. VeltoGrant::read is
 * strict about what identifies and limits a grant, giving nullopt, and forgiving about much of the
 * rest, where a bad value just empties its field. VeltoGrant::make takes values directly and
 * reports broken rules as violations, yet still gives a grant back. Most inputs start from a grant
 * known to read and are altered through with and without, so a refusal points at the altered part.
 */
#include "client/access/velto_grant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kKeyA = "01HZX3K9QRSTVWXYZ0123456AB";
constexpr const char* kKeyB = "01HZX3K9QRSTVWXYZ0123456AC";
const std::string kHash(64, 'c');

// Works on its own copy, so the shared constants stay as they are. The value must be an object,
// because object() is dereferenced unchecked; an existing member of that name is replaced.
JSONValue with(JSONValue value, const std::string& key, JSONValue member) {
  value.object()->insertOrAssign(key, std::move(member));
  return value;
}

JSONValue without(JSONValue value, const std::string& key) {
  value.object()->erase(key);
  return value;
}

JSONValue source(const char* key, JSONValue account = "ann@example.com",
                 JSONValue operations = JSONValue::Array{"email.read"}) {
  return JSONValue::Object{{"keyId", key}, {"accountId", std::move(account)},
                           {"operations", std::move(operations)}};
}

// Has just id, action and state, which is enough to read. The two constants below are built from
// it when the program starts, so it has to be defined before them.
const JSONValue kStatus = JSONValue::Object{{"id", "g1"}, {"action", "work.status"}, {"state", "pending"}};
const JSONValue kSources =
    with(with(kStatus, "action", "sources.use"), "sources", JSONValue::Array{source(kKeyA)});
// Has no sources, which a sources.use grant may do here only while it needs preparation, is
// pending or expired, and names an operation it wants.
const JSONValue kUnprepared = with(with(with(kStatus, "action", "sources.use"), "needsPreparation", true),
                                   "desiredOperations", JSONValue::Array{"calendar.read"});

// A scope that reads: one read-only rule.
JSONValue readableScope() {
  return JSONValue::Object{
      {"action", "tools.use"},
      {"version", 2},
      {"resources", JSONValue::Array{}},
      {"rules", JSONValue::Array{JSONValue::Object{{"id", "r1"},
                                                   {"tool", "velto_show"},
                                                   {"definition_hash", kHash},
                                                   {"fixed_input", JSONValue::Object{}},
                                                   {"max_calls_per_task", 1},
                                                   {"effect", false}}}}};
}

JSONValue stamp() {
  return JSONValue::Object{{"version", 2}, {"revision", 1}, {"scope_hash", kHash}};
}

// Round brackets pick the constructor that repeats the item count times; braces would make a list
// of the two arguments.
JSONValue::Array repeated(const JSONValue& item, int count) { return JSONValue::Array(count, item); }

TEST(VeltoGrant, RefusesWhatIsNotAReadableGrant) {
  // Fifty-one sources with distinct keys, because a repeated key would refuse the grant whatever
  // the count. The tens go to position 22 and the units to position 25 of a 26-character key: 37
  // gives the ending 3007.
  JSONValue::Array manySources;
  for (int i = 0; i < 51; ++i) {
    std::string key = "01HZX3K9QRSTVWXYZ01234" + std::string(4, '0');
    key[22] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"[i / 10];
    key[25] = "0123456789"[i % 10];
    manySources.push_back(source(key.c_str()));
  }
  struct Case {
    const char* name;
    JSONValue grant;
    bool reads;
  };
  // Limits are tried on both sides: 64 and 65 characters for an id, 50 and 51 sources. A bad
  // source refuses the grant even where the action is work.status, which needs none. An unreadable
  // scope and stamp don't refuse it; they count later, in reviewSupported.
  const std::vector<Case> cases = {
      {"a status grant", kStatus, true},
      {"an empty object", JSONValue::Object{}, false},
      {"an id of 64 characters", with(kStatus, "id", std::string(64, 'g')), true},
      {"an id of 65 characters", with(kStatus, "id", std::string(65, 'g')), false},
      {"no id", without(kStatus, "id"), false},
      {"an action in another case", with(kStatus, "action", "tools.Use"), false},
      {"no state", without(kStatus, "state"), false},
      {"fifty sources", with(kSources, "sources",
                             JSONValue::Array(std::span<const JSONValue>(manySources.data(), 50))), true},
      {"fifty-one sources", with(kSources, "sources", manySources), false},
      {"one key twice", with(kSources, "sources", JSONValue::Array{source(kKeyA), source(kKeyA)}),
       false},
      {"a lower-case key", with(kSources, "sources", JSONValue::Array{source("01hzx3k9qrstvwxyz0123456ab")}),
       false},
      {"an unreadable source on a status grant",
       with(kStatus, "sources", JSONValue::Array{JSONValue::Object{}}), false},
      {"a desired operation with a space",
       with(kStatus, "desiredOperations", JSONValue::Array{" email.read"}), false},
      {"seven desired operations",
       with(kStatus, "desiredOperations", repeated("email.read", 7)), false},
      {"a desired operation twice",
       with(kStatus, "desired_operations", JSONValue::Array{"email.read", "email.read"}), false},
      {"an unknown desired operation",
       with(kStatus, "desiredOperations", JSONValue::Array{"drive.read"}), false},
      {"an unprepared pending request", kUnprepared, true},
      {"an unprepared expired request", with(kUnprepared, "state", "expired"), true},
      {"an unprepared allowed request", with(kUnprepared, "state", "allowed"), false},
      {"an unprepared revoked request", with(kUnprepared, "state", "revoked"), false},
      {"an unprepared request with a source",
       with(kUnprepared, "sources", JSONValue::Array{source(kKeyA)}), false},
      {"an unprepared request wanting nothing", without(kUnprepared, "desiredOperations"), false},
      {"a prepared request without sources", without(kSources, "sources"), false},
      {"an unreadable scope and stamp",
       with(with(kStatus, "scope", "x"), "review", JSONValue::Object{}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VeltoGrant::read(c.grant).has_value(), c.reads);
  }
}

TEST(VeltoGrant, ReadsItsFieldsLeniently) {
  // Of the six leading entries three stay: the star, the whole number 7 as text, and the spaced
  // word without its blanks. The fraction, the 37-character text and the boolean are skipped
  // without refusing the grant.
  JSONValue::Array resources{"*", 7, 7.5, std::string(37, 'r'), "  spaced  ", true};
  for (int i = 0; i < 144; ++i) resources.push_back("late");
  JSONValue json = with(kStatus, "id", 42);
  json = with(json, "resources", resources);
  json = with(json, "requester", std::string(250, 'q'));
  json = with(json, "requesterEmail", "no address");
  json = with(json, "requester_email", "ann@example.com");
  // A time given as a number isn't read and leaves the field empty, while the ISO text on the next
  // line is read down to the millisecond.
  json = with(json, "expiresAt", 1700000000);
  json = with(json, "bound_expires_at", "2024-05-01T08:20:30.123Z");
  // An id that is too long empties the field, whereas the requester of 250 characters is cut to
  // 200.
  json = with(json, "cardId", std::string(65, 'c'));
  json = with(json, "conversation_id", " c1 ");
  json = with(json, "cap_kind", "memory");
  json = with(json, "duration", "an hour");

  const auto grant = VeltoGrant::read(json);
  ASSERT_TRUE(grant);
  EXPECT_EQ(grant->id, "42");
  // The first 100 entries are read; 94 of them say "late".
  EXPECT_EQ(grant->resources.size(), 3u + 94u);
  EXPECT_THAT(std::vector<std::string>(grant->resources.begin(), grant->resources.begin() + 3),
              ElementsAre("*", "7", "spaced"));
  EXPECT_TRUE(grant->everything());
  EXPECT_EQ(grant->requester, std::string(200, 'q'));
  EXPECT_EQ(grant->requesterEmail, std::nullopt);  // the camelCase key is present
  EXPECT_EQ(grant->expiresAt, std::nullopt);
  EXPECT_EQ(grant->boundExpiresAt,
            Date(std::chrono::milliseconds(1714551630123)));
  EXPECT_EQ(grant->cardID, std::nullopt);
  EXPECT_EQ(grant->conversationID, "c1");
  EXPECT_EQ(grant->capKind, "memory");
  EXPECT_EQ(grant->duration, "an hour");
  EXPECT_FALSE(VeltoGrant::read(kSources)->everything());
}

// The account is kept with its blanks but the operations are trimmed, and both spellings of the
// member names are read. A blank before a desired operation, by contrast, refuses the grant in the
// first test.
TEST(VeltoGrant, ReadsSourcesAsSent) {
  const auto grant = VeltoGrant::read(with(
      kSources, "sources",
      JSONValue::Array{source(kKeyA, "  ann  ", JSONValue::Array{" email.read ", "calendar.read"}),
                       JSONValue::Object{{"key_id", kKeyB},
                                         {"account_id", "bob"},
                                         {"operations", JSONValue::Array{"notes.read"}}}}));
  ASSERT_TRUE(grant);
  EXPECT_THAT(grant->sources,
              ElementsAre(VeltoGrant::Source{kKeyA, "  ann  ", {"email.read", "calendar.read"}},
                          VeltoGrant::Source{kKeyB, "bob", {"notes.read"}}));

  // One bad operation refuses the whole source rather than being skipped, whether it is unknown,
  // repeated or not text. The account must be text with something besides blanks and at most 254
  // characters. The last entry has a key of 25 characters, one short.
  for (const JSONValue& bad :
       {source(kKeyA, 12), source(kKeyA, "   "), source(kKeyA, std::string(255, 'a')),
        source(kKeyA, "ann", JSONValue::Array{}), source(kKeyA, "ann", repeated("email.read", 7)),
        source(kKeyA, "ann", JSONValue::Array{"email.read", "email.read"}),
        source(kKeyA, "ann", JSONValue::Array{"email.read", false}),
        source(kKeyA, "ann", JSONValue::Array{"drive.read"}), source("01HZX3K9QRSTVWXYZ0123456A")}) {
    EXPECT_FALSE(VeltoGrant::Source::read(bad));
  }
  EXPECT_TRUE(VeltoGrant::Source::read(source(kKeyA, std::string(254, 'a'))));
}

// A tools.use grant needs a review even when the server says it doesn't. For work.status a flag, a
// review object, even an unreadable one, or a version other than the number 1 asks for it, so the
// text 1 does too; a scope without a version doesn't.
TEST(VeltoGrant, DecidesWhetherAReviewIsRequired) {
  const JSONValue tools = with(kStatus, "action", "tools.use");
  struct Case {
    const char* name;
    JSONValue grant;
    bool required;
  };
  // Where both spellings are present, the snake_case one decides here, even when it is false. For
  // requesterEmail the camelCase one decides, so the two lookups can't share one order.
  const std::vector<Case> cases = {
      {"tools, whatever the server says", with(tools, "review_required", false), true},
      {"status as such", kStatus, false},
      {"status with review_required", with(kStatus, "review_required", true), true},
      {"status with reviewRequired", with(kStatus, "reviewRequired", true), true},
      {"the snake_case flag, being present, wins",
       with(with(kStatus, "review_required", false), "reviewRequired", true), false},
      {"a scope of version 2", with(kStatus, "scope", JSONValue::Object{{"version", 2}}), true},
      {"a scope whose version is the text 1",
       with(kStatus, "scope", JSONValue::Object{{"version", "1"}}), true},
      {"a scope of version 1", with(kStatus, "scope", JSONValue::Object{{"version", 1}}), false},
      {"a scope without version", with(kStatus, "scope", JSONValue::Object{}), false},
      {"an unreadable stamp object", with(kStatus, "review", JSONValue::Object{}), true},
      {"scopeVersion 1 alone", with(kStatus, "scopeVersion", 1), false},
      {"scopeVersion 2", with(kStatus, "scopeVersion", 2), true},
      {"the snake_case version, being present, wins",
       with(with(kStatus, "scope_version", 1), "scopeVersion", 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto grant = VeltoGrant::read(c.grant);
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->reviewRequired, c.required);
  }

  const auto unreadableScope = VeltoGrant::read(with(with(tools, "scope", "x"), "review", stamp()));
  // A good stamp alone isn't enough, the tool scope must read too. The status grant below has
  // neither and still counts as supported, because it needs no review.
  EXPECT_FALSE(unreadableScope->reviewSupported());
  EXPECT_TRUE(VeltoGrant::read(kStatus)->reviewSupported());
  const auto reviewable =
      VeltoGrant::read(with(with(tools, "scope", readableScope()), "review", stamp()));
  ASSERT_TRUE(reviewable->toolScope);
  EXPECT_EQ(reviewable->review, (VeltoGrantReview{2, 1, kHash}));
  EXPECT_TRUE(reviewable->reviewSupported());
}

// Broken rules don't stop make from returning a grant, where read would give nullopt. One value
// isn't stored as given: reviewRequired is turned on for tools.
TEST(VeltoGrant, MakeStoresWhatItIsGivenAndReportsBrokenRules) {
  // Has to stand before the first make call, as it collects what those calls report.
  ScopedContractRecorder contracts;
  const VeltoGrant tools =
      VeltoGrant::make({.id = "g", .action = VeltoGrant::Action::tools, .reviewRequired = false});
  EXPECT_TRUE(tools.reviewRequired);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Breaks two rules at once: the id is empty, and a request without sources is already allowed.
  // The second rule is checked although the first failed, and the violations come in that order.
  const VeltoGrant broken = VeltoGrant::make(
      {.id = "", .action = VeltoGrant::Action::sources, .state = VeltoGrant::State::allowed,
       .needsPreparation = true, .desiredOperations = {"email.read"}});
  EXPECT_EQ(broken.id, "");
  EXPECT_TRUE(broken.needsPreparation);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a grant is named by its id",
                                      "VeltoClient/velto_grant.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "only an unprepared request may omit sources",
                                      "VeltoClient/velto_grant.cpp")));
}

TEST(VeltoGrantChoice, ListsTheFiveAnswersInOrder) {
  std::vector<std::string_view> words;
  // The views are still used after the loop, so rawValue must hand out text that outlives the loop
  // variable.
  for (const VeltoGrantChoice choice : allCases<VeltoGrantChoice>()) words.push_back(rawValue(choice));
  EXPECT_THAT(words, ElementsAre("once", "hour", "standing", "deny", "revoke"));
  EXPECT_EQ(fromRawValue<VeltoGrantChoice>("Once"), std::nullopt);
  EXPECT_EQ(fromRawValue<VeltoGrant::State>("expired"), VeltoGrant::State::expired);
}

}  // namespace
}  // namespace velto
