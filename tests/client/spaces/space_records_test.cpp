/*
 * Covers the small readers under the space screens: identifiers, UUIDs and counts first, then the
 * summaries, tag chips, tallies, count rows and management pages that are read from JSON. Most
 * tests run a table of inputs against one reader or compare the fields of one larger answer. The
 * readers differ on purpose-like details that are easy to mix up, such as whether blanks are
 * trimmed, digits in a string count as a number, or a bad value becomes zero or nullopt. A change
 * to a shared reader can therefore show up in several tests here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>

#include "client/core/answer_reading.h"
#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_count_row.h"
#include "client/spaces/space_counts.h"
#include "client/spaces/space_management.h"
#include "client/spaces/space_person_ref.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/space_summary.h"
#include "client/spaces/space_tag_chip.h"
#include "client/spaces/space_tally.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

JSONValue json(std::string_view text) { return JSONValue::parse(text); }

TEST(IdentifierText, KeepsTrimmedIdentifiersOnly) {
  const std::string long200(200, 'x');
  const std::string long201(201, 'x');
  // Trimming comes first and the length and inner spaces are judged after it. An inner space is
  // refused but an inner tab is kept, so the result isn't free of white space. A whole number
  // becomes its digits; 2.5 gives nothing.
  const struct {
    const char* name;
    JSONValue value;
    std::optional<std::string> expected;
  } cases[] = {
      {"trimmed", JSONValue("  s1 \n"), "s1"},
      {"whole number", JSONValue(42), "42"},
      {"200 characters", JSONValue(long200), long200},
      {"201 characters", JSONValue(long201), std::nullopt},
      {"inner space", JSONValue("a b"), std::nullopt},
      {"inner tab kept", JSONValue("a\tb"), "a\tb"},
      {"blank", JSONValue("   "), std::nullopt},
      {"fraction", JSONValue(2.5), std::nullopt},
      {"boolean", JSONValue(true), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(identifierText(c.value), c.expected);
  }
  EXPECT_EQ(identifierText(std::nullopt), std::nullopt);
}

TEST(SpaceReading, ReadsUUIDsAsSentWithoutTrimming) {
  const std::string upper = "AAAAAAAA-0000-4000-8000-00000000000B";
  const std::string lower = "aaaaaaaa-0000-4000-8000-00000000000b";
  // Unlike identifierText, neither reader trims, so a UUID with blanks around it is refused. The
  // two differ only in the case of what they return.
  const struct {
    const char* name;
    JSONValue value;
    std::optional<std::string> asSent;
    std::optional<std::string> lowered;
  } cases[] = {
      {"upper case kept", JSONValue(upper), upper, lower},
      {"white space around", JSONValue(" " + upper + "\n"), std::nullopt, std::nullopt},
      {"braced", JSONValue("{" + upper + "}"), std::nullopt, std::nullopt},
      {"not a UUID", JSONValue("item-1"), std::nullopt, std::nullopt},
      {"number", JSONValue(42), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reading::uuidAsSent(c.value), c.asSent);
    EXPECT_EQ(reading::lowercasedUUIDAsSent(c.value), c.lowered);
  }
}

TEST(SpaceReading, CountsWhenGivenKeepAbsenceApart) {
  // Absent, null and unreadable values give nullopt, while a given negative count becomes 0. A
  // caller can thus tell "none" from "not said", which a plain default of 0 would hide.
  const struct {
    const char* name;
    std::optional<JSONValue> value;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"absent", std::nullopt, std::nullopt},
      {"null", JSONValue(nullptr), std::nullopt},
      {"number", JSONValue(5), 5},
      {"digits", JSONValue("7"), 7},
      {"negative", JSONValue(-3), 0},
      {"negative digits", JSONValue("-2"), 0},
      {"zero", JSONValue(0), 0},
      {"fraction", JSONValue(2.5), std::nullopt},
      {"boolean", JSONValue(true), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(space_reading::countWhenGiven(c.value), c.expected);
  }
}

TEST(SpacePersonRef, ReadsANamedPersonOnly) {
  EXPECT_EQ(SpacePersonRef::read(json(R"({"name":" Ada ","userId":7})")),
            (SpacePersonRef{"7", "Ada", std::nullopt}));
  // A person needs a name; the user id alone is not enough.
  EXPECT_EQ(SpacePersonRef::read(json(R"({"name":"  ","userId":"u1"})")), std::nullopt);
  EXPECT_EQ(SpacePersonRef::read(json(R"("Ada")")), std::nullopt);
  // For places that must show somebody: when there is no value, the result has the name "Someone"
  // and no id.
  EXPECT_EQ(SpacePersonRef::readOrSomeone(std::nullopt),
            (SpacePersonRef{std::nullopt, "Someone", std::nullopt}));
}

TEST(SpaceSummary, ReadsAnElementByTheReadingRules) {
  // "spaceId" has an inner space and can't be used, so the id is taken from "id" instead.
  const auto space = SpaceSummary::read(json(R"({
    "spaceId":"has space","id":" s1 ","name":" Team ","about":"Work","runBy":"Ada",
    "members":["Ann",7,{"name":"  Bo  "},true,{"title":"x"}],
    "caps":[1,2,3],"runs":"true","role":"admin","origin":"made","people":-3,"capCount":4,
    "conversationId":"A1B2C3D4-E5F6-4A5B-8C7D-9E8F7A6B5C4D",
    "org":{"id":"o1","name":"Acme"}})"));
  ASSERT_TRUE(space);
  EXPECT_EQ(space->id, "s1");
  EXPECT_EQ(space->name, "Team");
  // Texts and whole numbers are taken directly and an object gives its name, trimmed. The boolean
  // and the object with only a title are dropped.
  EXPECT_THAT(space->members, ElementsAre("Ann", "7", "Bo"));
  EXPECT_EQ(space->caps, 3);
  // The string "true" is not a boolean, so `runs` stays unset, and the admin role alone doesn't
  // make youRunIt() true.
  EXPECT_EQ(space->runs, std::nullopt);
  EXPECT_FALSE(space->youRunIt());
  // A count of -3 is treated as not given, and peopleCount() falls back to the three members read.
  // capsCount() takes the given 4 over the three caps in the list.
  EXPECT_EQ(space->people, std::nullopt);
  EXPECT_EQ(space->peopleCount(), 3);
  EXPECT_EQ(space->capsCount(), 4);
  EXPECT_EQ(space->collaborationID, "a1b2c3d4-e5f6-4a5b-8c7d-9e8f7a6b5c4d");
  ASSERT_TRUE(space->org);
  EXPECT_EQ(space->org->id, "o1");
}

TEST(SpaceSummary, DropsElementsWithoutIDOrName) {
  EXPECT_EQ(SpaceSummary::read(json(R"({"spaceId":42,"name":"N"})")).value().id, "42");
  EXPECT_EQ(SpaceSummary::read(json(R"({"spaceId":"a b","name":"N"})")), std::nullopt);
  EXPECT_EQ(SpaceSummary::read(json(R"({"spaceId":"s1","name":"   "})")), std::nullopt);
  // A conversation id that is no UUID costs only this field; a missing id or name costs the whole
  // space.
  EXPECT_EQ(SpaceSummary::read(json(R"({"spaceId":"s1","name":"N","conversationId":"c1"})"))
                .value()
                .collaborationID,
            std::nullopt);
}

TEST(SpaceSummary, DerivesOwnershipAndBringingIn) {
  auto space = *SpaceSummary::read(json(
      R"({"spaceId":"s1","name":"N","runs":true,"role":"admin","origin":"made","people":1})"));
  EXPECT_TRUE(space.youRunIt());
  EXPECT_TRUE(space.mayBringIn());
  // Both answers are worked out from the fields at each call, so changing the fields is enough. A
  // given count of 1 allowed bringing in; with the count gone, one listed member doesn't replace
  // it.
  space.people = std::nullopt;
  space.members = {"only"};
  EXPECT_FALSE(space.mayBringIn());
}

TEST(SpaceTagChip, ReadsScopeExactlyAndSpaceIDsAsText) {
  const auto chip = SpaceTagChip::read(
      json(R"({"tag":" Work ","scope":"mine","spaceIds":[" s1 ",5,null,2.5]})"));
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->tag, "Work");
  EXPECT_EQ(chip->scope, SpaceTagScope::mine);
  EXPECT_THAT(chip->spaceIDs, ElementsAre("s1", "5"));
  // The id joins the scope and the tag in lower case, while `tag` itself keeps the case it was
  // sent with.
  EXPECT_EQ(chip->id(), "mine:work");
  // The scope must match exactly. An unknown one makes the whole chip unreadable, since there is
  // no default scope to fall back on.
  for (const char* scope : {R"("Mine")", R"("team")", "null"}) {
    SCOPED_TRACE(scope);
    EXPECT_EQ(SpaceTagChip::read(json(std::string(R"({"tag":"t","scope":)") + scope + "}")),
              std::nullopt);
  }
  // A server's tag longer than the client's own rule is taken whole, with no report.
  ScopedContractRecorder contracts;
  const std::string long41(41, 't');
  EXPECT_EQ(SpaceTagChip::read(json(R"({"tag":")" + long41 + R"(","scope":"space"})")).value().tag,
            long41);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SpaceTally, ReadsCountsLeniently) {
  // A tally has no "not given": where countWhenGiven answers nullopt for a fraction or a boolean,
  // this reads 0. Digits in a string still count.
  const struct {
    const char* name;
    const char* waiting;
    std::int64_t expected;
  } cases[] = {{"digits", R"("12")", 12}, {"negative", "-2", 0}, {"fraction", "2.5", 0},
               {"boolean", "true", 0},   {"whole", "3", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SpaceTally::read(json(std::string(R"({"waiting":)") + c.waiting + "}")).waiting,
              c.expected);
  }
  EXPECT_EQ(SpaceTally::read(std::nullopt), SpaceTally{});
  const auto tally = SpaceTally::read(
      json(R"({"unread":1,"preview":" hi ","lastAt":"2024-05-01T08:20:30Z"})"));
  EXPECT_EQ(tally.preview, "hi");
  EXPECT_TRUE(tally.lastAt);
}

// Shared by the tests of the counts and of the rows. It mixes good rows with a repeated space, a
// row that has "id" in place of "spaceId", and discussions whose root is a number, a repeat of
// that number as text, or missing.
const char* const kCounts = R"({
  "chat":{"waiting":1,"unread":"2"},"spaces":{"waiting":3,"invitations":4},
  "bySpace":[
    {"spaceId":"s1","name":"One","waiting":2,"unread":5,"conversationId":"c1",
     "mainChat":{"waiting":7,"unread":1},"manage":{"waiting":2},
     "discussions":[{"rootId":12,"unread":3,"waiting":1},{"rootId":"r2","title":"Plan","unread":4},
                    {"rootId":"12","title":"again"},{"title":"no root"},{},"x"]},
    {"spaceId":"s2","name":"Two","waiting":3,"mainChat":{"waiting":9}},
    {"spaceId":"s1","name":"Repeat"},
    {"id":"s3","name":"No spaceId"}]})";

TEST(SpaceCounts, ReadsRowsTalliesAndDiscussions) {
  const SpaceCounts counts = SpaceCounts::read(json(kCounts));
  EXPECT_EQ(counts.chatWaiting, 1);
  EXPECT_EQ(counts.chatUnread, 2);
  EXPECT_EQ(counts.spacesWaiting, 3);
  EXPECT_EQ(counts.invitations, 4);
  // The second s1 is a repeat, and the last row has no "spaceId"; "id" doesn't stand in for it
  // here, as it does in a SpaceSummary. Four rows give two.
  ASSERT_EQ(counts.spaces.size(), 2u);
  const SpaceCountRow& one = counts.spaces[0];
  EXPECT_EQ(one.name, "One");
  EXPECT_EQ(one.conversationID, "c1");
  EXPECT_EQ(one.manageWaiting, 2);
  // Of six entries the roots 12 and "r2" are kept. The text "12" equals the number 12 once read,
  // so it is a repeat, and the other three have no root.
  ASSERT_EQ(one.discussions.size(), 2u);
  EXPECT_EQ(one.discussions[0].id, "12");
  EXPECT_EQ(one.discussions[0].title, "A discussion");
  EXPECT_EQ(one.discussions[1].title, "Plan");
  EXPECT_EQ(counts.spaces[1].mainChat.preview, std::nullopt);
  EXPECT_EQ(counts.requestsWaiting(), 5);
}

TEST(SpaceCounts, NeedsBySpace) {
  // Without "bySpace" the answer is unreadable, even with both tallies present. An empty list is
  // fine, and a missing "spaces" tally is too.
  EXPECT_THAT([] { (void)SpaceCounts::read(JSONValue::parse(R"({"chat":{},"spaces":{}})")); },
              ::testing::Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable,
                  "Velto's answer to velto_space_counts couldn't be read. This app may need an "
                  "update.")));
  const SpaceCounts empty = SpaceCounts::read(json(R"({"chat":{"waiting":1},"bySpace":[]})"));
  EXPECT_THAT(empty.spaces, IsEmpty());
  EXPECT_EQ(empty.chatWaiting, 1);
}

TEST(SpaceCountRow, WaitingSpokenAndMarkingRead) {
  const SpaceCounts counts = SpaceCounts::read(json(kCounts));
  const SpaceCountRow& one = counts.spaces[0];
  // "main" asks for the main chat's count, 7, and not the row's own, 2. Another name is looked up
  // among the discussion roots, and one that isn't found gives 0.
  EXPECT_EQ(one.waiting("main"), 7);
  EXPECT_EQ(one.waiting("12"), 1);
  EXPECT_EQ(one.waiting("unknown"), 0);
  EXPECT_TRUE(one.spoken());
  // The second space has requests waiting, both on the row and in its main chat, so waiting alone
  // doesn't make a space spoken.
  EXPECT_FALSE(counts.spaces[1].spoken());

  // A discussion whose root is the word "main" never answers for the main chat.
  const auto mainRoot = SpaceCountRow::read(json(
      R"({"spaceId":"s","name":"n","mainChat":{"waiting":1},"discussions":[{"rootId":"main","waiting":9}]})"));
  EXPECT_EQ(mainRoot.value().waiting("main"), 1);

  // Gives a changed copy: unread goes to 0 on the row, in the main chat and in both discussions,
  // while the waiting counts and titles stay. Reading a message doesn't answer a request.
  const SpaceCountRow read = one.markingRead();
  EXPECT_EQ(read.tally.unread, 0);
  EXPECT_EQ(read.mainChat.unread, 0);
  EXPECT_EQ(read.discussions[0].tally.unread, 0);
  EXPECT_EQ(read.discussions[1].tally.unread, 0);
  EXPECT_EQ(read.tally.waiting, one.tally.waiting);
  EXPECT_EQ(read.mainChat.waiting, 7);
  EXPECT_EQ(read.discussions[0].tally.waiting, 1);
  EXPECT_EQ(read.discussions[1].title, "Plan");
}

TEST(SpaceManagementFilter, CutsAndTrimsTheQuery) {
  // Two blanks and 248 letters make 250 characters. The query is cut to 200 first and trimmed
  // after, which leaves 198 letters; trimming first would leave 200.
  const std::string query = "  " + std::string(248, 'q');
  const auto filter = SpaceManagementFilter::make(query, std::nullopt, "cap1", std::nullopt);
  EXPECT_EQ(filter.query, std::string(198, 'q'));
  // Fields that aren't set are left out of the JSON, not sent as null, and an empty filter encodes
  // as "{}".
  EXPECT_EQ(filter.json().encoded(), R"({"capId":"cap1","query":")" + std::string(198, 'q') + "\"}");
  EXPECT_EQ(SpaceManagementFilter::make(" \n ", {}, {}, {}).query, std::nullopt);
  EXPECT_EQ(SpaceManagementFilter{}.json().encoded(), "{}");
}

TEST(SpaceManagementFilter, EqualFiltersHashAlike) {
  // The first two are equal once trimmed. The third holds the same "q" in another field and must
  // stay distinct, so the set keeps two.
  const std::unordered_set<SpaceManagementFilter> filters{
      SpaceManagementFilter::make(" q ", std::nullopt, std::nullopt, std::nullopt),
      SpaceManagementFilter::make("q", std::nullopt, std::nullopt, std::nullopt),
      SpaceManagementFilter::make(std::nullopt, "q", std::nullopt, std::nullopt)};
  EXPECT_EQ(filters.size(), 2u);
  EXPECT_EQ(std::hash<SpaceManagementFilter>{}(SpaceManagementFilter::make("q", {}, "c", {})),
            std::hash<SpaceManagementFilter>{}(SpaceManagementFilter{"q", {}, "c", {}}));
}

TEST(SpaceManagementPage, ReadsOnlySchemaOnePages) {
  // The schema must be the number 1: the text "1" is refused, though digits pass as numbers in
  // other readers here. The third answer has the right schema but no "spaces", which is required
  // as well.
  for (const char* answer : {R"({"schema":2,"spaces":[]})", R"({"schema":"1","spaces":[]})",
                             R"({"schema":1})", "[]"}) {
    SCOPED_TRACE(answer);
    EXPECT_EQ(SpaceManagementPage::read(json(answer)), std::nullopt);
  }
  EXPECT_THAT(SpaceManagementPage::read(json(R"({"schema":1,"spaces":[]})")).value().rows,
              IsEmpty());
}

TEST(SpaceManagementPage, ReadsRows) {
  // Ids on either side of the length limit for an archive target: 40 characters are kept, 41 are
  // not.
  const std::string id40(40, 'a');
  const std::string id41(41, 'a');
  const auto page = SpaceManagementPage::read(json(R"({"schema":1,"next":" n2 ",
    "caps":[{"id":"c1","title":"Cap"},{"id":"c2"}],
    "tags":[{"tag":"t","scope":"space"}],
    "spaces":[
      {"spaceId":"s1","name":"One","section":"contacts","role":"admin","runs":true,
       "waiting":-3,"people":2.5,"capCount":"4","mayOpen":true,"mayInvite":true,
       "archiveTarget":{"spaceId":")" + id40 + R"("},"group":{"id":"g"},"lastAt":5},
      {"spaceId":"s2","name":"Two","section":"other","runs":false,"runBy":" Ada ",
       "mayInvite":true,"archiveTarget":{"spaceId":"x"}},
      {"spaceId":"s3","name":"Three","section":"guests","mayOpen":true,
       "archiveTarget":{"spaceId":")" + id41 + R"("}},
      {"spaceId":"s1","name":"Again","section":"other"},
      {"spaceId":"s4","name":"Four","section":"Other"},
      {"spaceId":"s5","section":"other"}]})"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->next, "n2");
  ASSERT_EQ(page->caps.size(), 1u);
  ASSERT_EQ(page->tags.size(), 1u);
  // Six rows give three: the second s1 is a repeat, "Other" doesn't match a section because of its
  // capital, and s5 has no name.
  ASSERT_EQ(page->rows.size(), 3u);
  const ManagedSpace& one = page->rows[0];
  EXPECT_EQ(one.name, "One");
  EXPECT_EQ(one.section, SpaceManagementSection::contacts);
  // The standing comes from who runs the space: the person, then a named other, as "run by Ada"
  // below. The third row says neither and has none.
  EXPECT_EQ(one.standing, "you run it");
  // Counts are stricter here than in a tally: the text "4" gives 0 for `capCount`, just as -3 and
  // 2.5 do above it.
  EXPECT_EQ(one.waiting, 0);
  EXPECT_EQ(one.people, 0);
  EXPECT_EQ(one.capCount, 0);
  EXPECT_TRUE(one.mayInvite);
  EXPECT_EQ(one.archiveSpaceID, id40);
  // The group has an id but no name, and the time is a number; each is dropped without costing the
  // row.
  EXPECT_EQ(one.group, std::nullopt);
  EXPECT_EQ(one.lastAt, std::nullopt);
  EXPECT_EQ(page->rows[1].standing, "run by Ada");
  // The answer says true, but this row has no "mayOpen" and its `runs` is false, so the invitation
  // isn't offered on the server's one flag alone.
  EXPECT_FALSE(page->rows[1].mayInvite);
  EXPECT_EQ(page->rows[1].archiveSpaceID, std::nullopt);
  EXPECT_EQ(page->rows[2].standing, std::nullopt);
  EXPECT_EQ(page->rows[2].archiveSpaceID, std::nullopt);
  EXPECT_EQ(title(SpaceManagementSection::guests), "Guest spaces");
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

TEST(SpaceWords, AreTheHostsWordsByteForByte) {
  // These words reach the screen or are compared as they stand, so the case counts. "run by " ends
  // in a blank because the name follows it directly, as in "run by Ada".
  const struct {
    std::string_view word;
    const char* expected;
  } cases[] = {{space_words::someone, "Someone"},
               {space_words::untitledCap, "A cap"},
               {space_words::untitledDiscussion, "A discussion"},
               {space_words::untitledDraft, "A proxy"},
               {space_words::active, "active"},
               {space_words::draft, "draft"},
               {space_words::pending, "pending"},
               {space_words::waiting, "waiting"},
               {space_words::youRunIt, "you run it"},
               {space_words::runBy, "run by "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.word, c.expected);
  }
  EXPECT_EQ(title(SpaceManagementSection::contacts), "With contacts");
  EXPECT_EQ(title(SpaceManagementSection::other), "Other spaces");
  EXPECT_EQ(title(SpaceManagementSection::archived), "Archived");
}

}  // namespace
}  // namespace velto
