/*
 * Feeds hand-written JSON to the read functions of four directory row types and checks which rows
 * are rejected, which bad members are dropped and which fallback texts fill the gaps. Malformed
 * input has to be absorbed quietly: the tests open a contract recorder before reading and finish
 * by expecting no violations. The types are read on their own, except that caps share a set of
 * space ids owned by the caller, which makes the order of the cap reads significant.
 */
#include "client/directory/directory_cap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/core/json_value.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

// The line is chosen by rank: an ended guest shows "Access ended" even with a preview, a preview
// beats the quiet text, and "Guest" is left for a live guest with neither. The string "true" for
// live does not count as live.
TEST(DirectoryGuest, ReadsGuestsAndTheirLines) {
  ScopedContractRecorder contracts;
  const struct {
    const char* json;
    std::optional<std::string> line;  // none: unreadable
    const char* name;
  } cases[] = {
      {R"({"spaceId":"s","introductionId":"i","live":true})", "Guest", "A guest"},
      {R"({"spaceId":"s","name":"Ann","live":true})", std::nullopt, ""},
      {R"({"spaceId":"s","introductionId":"i","name":" Ann ","live":false,"preview":"Hi"})",
       "Access ended", "Ann"},
      {R"({"spaceId":"s","introductionId":"i","live":"true","preview":"Hi"})", "Access ended",
       "A guest"},
      {R"({"spaceId":"s","introductionId":"i","live":true,"quiet":true})",
       "Opened the link, said nothing yet", "A guest"},
      {R"({"spaceId":"s","introductionId":"i","live":true,"quiet":true,"preview":"Hi"})", "Hi",
       "A guest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const JSONValue value = JSONValue::parse(c.json);
    const auto guest = DirectoryGuest::read(value);
    // Compared before the optional is dereferenced; an unreadable row has no line or name to
    // check, so the loop moves on.
    ASSERT_EQ(guest.has_value(), c.line.has_value());
    if (!guest) continue;
    EXPECT_EQ(guest->line(), *c.line);
    EXPECT_EQ(guest->name, c.name);
  }
  // The archive key is 6 + 74 = 80 characters and must survive whole. A negative count is raised
  // to 0, while a count sent as the string "3" still reads as 3.
  const JSONValue keyed = JSONValue::parse(
      R"({"spaceId":"s","introductionId":"i","unread":-4,"waiting":"3","archiveKey":"guest:)" +
      std::string(74, 'a') + R"("})");
  const auto guest = DirectoryGuest::read(keyed);
  ASSERT_TRUE(guest);
  EXPECT_EQ(guest->archiveKey, "guest:" + std::string(74, 'a'));
  EXPECT_EQ(guest->unread, 0);
  EXPECT_EQ(guest->waiting, 3);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryCap, ListsEachGuestUnderOneCap) {
  ScopedContractRecorder contracts;
  const JSONValue value = JSONValue::parse(R"([
    {"capId":"c1","title":"  ","guests":[{"spaceId":"s1","introductionId":"i"},
                                          {"spaceId":"s1","introductionId":"j"},
                                          {"introductionId":"k"}, 5]},
    {"capId":"c2","state":"paused","guests":[{"spaceId":"s1","introductionId":"i"},
                                             {"spaceId":"s2","introductionId":"i"}]},
    {"title":"no id","guests":[{"spaceId":"s3","introductionId":"i"}]}
  ])");
  // Carries the spaces already listed from one cap to the next, so a space stays under the first
  // cap that names it.
  std::set<std::string> seen;
  const auto* items = value.array();
  // The reads must run in this order. c1 claims s1 with introduction i, and its second s1 entry,
  // the entry without a space id and the bare 5 fall away. c2 then finds s1 taken and keeps s2
  // alone.
  const auto first = DirectoryCap::read((*items)[0], seen);
  const auto second = DirectoryCap::read((*items)[1], seen);
  const auto none = DirectoryCap::read((*items)[2], seen);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(none);
  EXPECT_EQ(first->title, "A cap");
  EXPECT_TRUE(first->live());
  ASSERT_EQ(first->guests.size(), 1u);
  EXPECT_EQ(first->guests[0].introductionID, "i");
  EXPECT_FALSE(second->live());
  ASSERT_EQ(second->guests.size(), 1u);
  EXPECT_EQ(second->guests[0].spaceID, "s2");
  // s3 is absent because a cap without a capId is rejected and must not claim its guests' spaces;
  // otherwise a later cap could not list them.
  EXPECT_EQ(seen, (std::set<std::string>{"s1", "s2"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A "space" row needs a spaceId and keeps it, while a "shared" row needs none and drops the one it
// is given. The padded kind " shared " is not trimmed into a match: the row is readable but not
// shared, and its closed state does not make it ended.
TEST(DirectoryEarlier, ReadsKinds) {
  ScopedContractRecorder contracts;
  const struct {
    const char* json;
    bool readable;
    bool shared;
    std::optional<std::string> space;
    bool ended;
  } cases[] = {
      {R"({"conversationId":"c","kind":"space"})", false, false, std::nullopt, false},
      {R"({"conversationId":"c","kind":"space","spaceId":"s","state":"closed"})", true, true, "s", true},
      {R"({"conversationId":"c","kind":"shared","spaceId":"s","state":"active"})", true, true, std::nullopt, false},
      {R"({"conversationId":"c","kind":" shared ","state":"closed"})", true, false, std::nullopt, false},
      {R"({"conversationId":"c","kind":"shared"})", true, true, std::nullopt, false},
      {R"({"kind":"shared"})", false, false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const JSONValue value = JSONValue::parse(c.json);
    const auto earlier = DirectoryEarlier::read(value);
    ASSERT_EQ(earlier.has_value(), c.readable);
    if (!earlier) continue;
    EXPECT_EQ(earlier->shared, c.shared);
    EXPECT_EQ(earlier->spaceID, c.space);
    EXPECT_EQ(earlier->ended(), c.ended);
    EXPECT_EQ(earlier->title, "Conversation");
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryArchived, ReadsWhatNamesTheRow) {
  ScopedContractRecorder contracts;
  const std::string longSpace(41, 's');
  // A row needs a title and at least one usable name. In the first case the conversation id
  // contains a blank and the space id is 41 characters, so nothing is left to name it. A missing
  // or wrong-typed kind is taken from the row key's prefix, as "space" from space:a. Empty braces
  // here mean an empty optional, not an empty string.
  const struct {
    std::string json;
    bool readable;
    std::optional<std::string> conversation;
    std::optional<std::string> space;
    std::optional<std::string> kind;
    std::string id;
  } cases[] = {
      {R"({"title":"T","conversationId":"c 1","spaceId":")" + longSpace + R"("})", false, {}, {}, {}, ""},
      {R"({"title":"T","conversationId":"c 1","rowKey":"guest:g1"})", true, {}, {}, "guest", "guest:g1"},
      {R"({"title":"T","conversationId":"c1","spaceId":"s1","kind":"robot"})", true, "c1", {}, {}, "c1"},
      {R"({"title":"T","spaceId":"s1","kind":"person"})", true, {}, "s1", "person", "s1"},
      {R"({"title":"T","rowKey":"space:a","kind":7})", true, {}, {}, "space", "space:a"},
      {R"({"conversationId":"c1"})", false, {}, {}, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const JSONValue value = JSONValue::parse(c.json);
    const auto row = DirectoryArchived::read(value);
    ASSERT_EQ(row.has_value(), c.readable);
    if (!row) continue;
    EXPECT_EQ(row->conversationID, c.conversation);
    EXPECT_EQ(row->spaceID, c.space);
    EXPECT_EQ(row->kind, c.kind);
    EXPECT_EQ(row->id(), c.id);
  }
  // Both counts hold the largest signed 64-bit value, one as a number and one as a string, so a
  // plain signed sum would overflow.
  const JSONValue counts = JSONValue::parse(
      R"({"title":"T","spaceId":"s","unread":9223372036854775807,"news":"9223372036854775807",
          "archiveVersion":")" + std::string(81, '1') + R"("})");
  const auto row = DirectoryArchived::read(counts);
  ASSERT_TRUE(row);
  // At 81 digits the version is dropped whole instead of being cut, and the row stays readable.
  EXPECT_EQ(row->archiveVersion, std::nullopt);
  EXPECT_GT(row->newCount(), 0);  // no wrap past the 64-bit range
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryArchived, BoundsCountCharactersNotBytes) {
  ScopedContractRecorder contracts;
  // A family emoji is one character of 18 bytes.
  const auto families = [](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "\U0001F469\u200D\U0001F469\u200D\U0001F467";
    return text;
  };
  using Field = std::optional<std::string> DirectoryArchived::*;
  // Each limit is tried at its last allowed length and one past it. Forty families are already 200
  // code points and 720 bytes, so a limit counted in either unit would wrongly drop the first
  // value.
  const struct {
    std::string member;
    Field field;
    std::size_t characters;
    bool kept;
  } cases[] = {
      {"spaceId", &DirectoryArchived::spaceID, 40, true},
      {"spaceId", &DirectoryArchived::spaceID, 41, false},
      {"archiveVersion", &DirectoryArchived::archiveVersion, 80, true},
      {"archiveVersion", &DirectoryArchived::archiveVersion, 81, false},
      {"agentConversationId", &DirectoryArchived::agentConversationID, 210, true},
      {"agentConversationId", &DirectoryArchived::agentConversationID, 211, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member + " of " + std::to_string(c.characters));
    // The row key names the row by itself, so the row stays readable even when the member under
    // test is dropped.
    const JSONValue value = JSONValue::parse(R"({"title":"T","rowKey":"space:a",")" + c.member +
                                             R"(":")" + families(c.characters) + R"("})");
    const auto row = DirectoryArchived::read(value);
    ASSERT_TRUE(row);
    EXPECT_EQ(((*row).*c.field).has_value(), c.kept);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
