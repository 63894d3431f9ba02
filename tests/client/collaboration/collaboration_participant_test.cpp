/*
 * Pins down how one participant is read from JSON and how its age and activity are judged
 * afterwards. The cases start from participantJSON() and change a few members through with() or
 * without(), so a result can be traced to that change. A broken required member makes the read
 * fail with a text naming the check, while several optional members come back as nullopt when they
 * cannot be used. Time is held still: kAsOf is the moment of the page, and the age tests use a
 * ManualClock that they advance themselves, which lets them expect exact seconds.
 */
#include "client/collaboration/collaboration_participant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "client/core/clock.h"
#include "tests/client/collaboration/collaboration_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::participantJSON;
using testing::unreadableAs;
using testing::with;
using testing::without;
using namespace std::chrono_literals;

const Date kAsOf = Date(std::chrono::seconds(1714558830));  // 2024-05-01T10:20:30Z

// Repeats piece until at least count bytes are there, so the result overshoots when count is no
// multiple of the piece's length. With the two-byte "é", 800 gives exactly 400 letters, but 801
// would give 802 bytes. An empty piece would loop without end.
std::string bytes(std::size_t count, std::string_view piece = "a") {
  std::string out;
  while (out.size() < count) out += piece;
  return out;
}

// Gives the text as JSON, quotes included, because with() takes the new value of a member as JSON
// text.
std::string quoted(const std::string& text) { return JSONValue(text).encoded(); }

// Fixes asOf for the whole suite. Tests that check ages pass the same clock here and to the age
// methods, since the age grows by what that clock gains after the read.
CollaborationParticipant read(const JSONValue& value, const Clock& clock = *Clock::system()) {
  return CollaborationParticipant::read(value, kAsOf, clock);
}

TEST(CollaborationParticipant, ReadsIdsLowerCasedAndOptionalPartsAlone) {
  // A number in place of the ownerName is dropped to nullopt, whereas an empty string there is
  // refused in the next test.
  JSONValue value = with(participantJSON("6F9619FF-8B86-D011-B42D-00C04FC964FF"), "ownerName", "5");
  value = with(value, "contactAvailability", R"("current")");
  value = with(value, "activityState", R"("sleeping")");
  value = with(value, "askKind", R"("description")");
  // An empty run lacks its request time and reads as nullopt, yet veltoRun is still expected to be
  // true.
  value = with(value, "run", "{}");
  // A progress report with seq 0 is unreadable, so it is dropped without failing the participant.
  value = with(value, "progress", R"({"seq":0})");
  value = with(value, "owner", R"({"picture":{"key":"abcdefghijklmnopqrstuv","url":"/api/v1/pictures/p1"}})");
  const CollaborationParticipant participant = read(value);
  EXPECT_EQ(participant.id, testing::kContextID);
  EXPECT_EQ(participant.ownerName, std::nullopt);
  EXPECT_TRUE(participant.askable());
  EXPECT_EQ(participant.activityState, std::nullopt);
  EXPECT_EQ(participant.askKind, "description");
  EXPECT_TRUE(participant.veltoRun);
  EXPECT_EQ(participant.run, std::nullopt);
  EXPECT_EQ(participant.progress, std::nullopt);
  ASSERT_TRUE(participant.ownerPicture.has_value());
  EXPECT_EQ(participant.ownerPicture->path, "/api/v1/pictures/p1");
  EXPECT_EQ(participant.asOf, kAsOf);
  EXPECT_FALSE(read(participantJSON()).askable());
  EXPECT_EQ(read(participantJSON()).contactAvailability, "unknown");
}

TEST(CollaborationParticipant, RefusesBrokenRequiredAndPublishedParts) {
  // The paths run from p0 to p256 and so all differ, which keeps the duplicate check out of this
  // case.
  const std::string resources257 = [] {
    std::string list = "[";
    for (int i = 0; i < 257; ++i) list += (i ? "," : "") + std::string(R"({"repoId":"r","path":"p)") + std::to_string(i) + "\"}";
    return list + "]";
  }();
  // The failure text tells which check has to refuse the value. The repeated resource therefore
  // comes with knownTotal 2 and remaining 0, which agrees with its two entries and leaves the
  // count check nothing to object to.
  struct Case {
    const char* name;
    JSONValue value;
    const char* failure;
  } const cases[] = {
      {"generation 0", with(participantJSON(), "generation", "0"), "collaboration participant"},
      {"a name of 801 bytes", with(participantJSON(), "name", quoted(bytes(801))), "collaboration participant"},
      {"a nameSource of 201 bytes", with(participantJSON(), "nameSource", quoted(bytes(201))),
       "collaboration participant"},
      {"257 resources", with(participantJSON(), "resources", resources257), "collaboration participant"},
      {"support a string", with(participantJSON(), "support", R"("x")"), "collaboration participant"},
      {"an owner that is no UUID", with(participantJSON(), "ownerId", R"("me")"), "collaboration participant"},
      {"a statement of 16001 bytes", with(participantJSON(), "statement", quoted(bytes(16001))),
       "collaboration published text"},
      {"an empty ownerName", with(participantJSON(), "ownerName", R"("")"), "collaboration published text"},
      {"a repeated resource",
       with(with(participantJSON(), "resources", R"([{"repoId":"r","path":"p"},{"repoId":"r","path":"p"}])"),
            "resourceRead", R"({"complete":true,"knownTotal":2,"remaining":0,"overflow":false})"),
       "duplicate collaboration resources"},
      {"an empty path", with(participantJSON(), "resources", R"([{"repoId":"r","path":""}])"),
       "collaboration resource"},
      {"65 publication scopes", with(participantJSON(), "publicationScopes", "[" + [] {
         std::string items;
         for (int i = 0; i < 65; ++i) items += (i ? ",{}" : "{}");
         return items;
       }() + "]"),
       "collaboration publication scopes"},
      {"no resourceRead", without(participantJSON(), "resourceRead"), "collaboration resource coverage"},
  };
  // The lambda is needed because a pointer to read() would lose its default clock argument.
  testing::expectEachUnreadable(cases, [](const JSONValue& value) { return read(value); });
  // The accepted side of the limit: 16000 bytes are read whole, where 16001 are refused above.
  EXPECT_EQ(read(with(participantJSON(), "statement", quoted(bytes(16000)))).statement->size(), 16000u);
  EXPECT_EQ(read(with(participantJSON(), "name", quoted(bytes(800, "é")))).name.size(), 800u);
}

TEST(CollaborationParticipant, ChecksResourceCounts) {
  // With three resources listed, three plus remaining must equal knownTotal: 3 + 2 = 5 reads, but
  // 3 + 1 = 4 does not match 5. The overflow case (3 + 0 = 3) and the 4097 case (3 + 4094) both
  // add up, so it is not the sum that refuses them.
  const std::string three = R"([{"repoId":"a","path":"p"},{"repoId":"b","path":"p"},{"repoId":"c","path":"p"}])";
  struct Case {
    const char* name;
    const char* read;
    const char* failure;  // none when it reads
  } const cases[] = {
      {"5 known, 2 remaining", R"({"complete":false,"knownTotal":5,"remaining":2,"overflow":false})", nullptr},
      {"5 known, 1 remaining", R"({"complete":false,"knownTotal":5,"remaining":1,"overflow":false})",
       "collaboration resource count"},
      {"complete with overflow", R"({"complete":true,"knownTotal":3,"remaining":0,"overflow":true})",
       "collaboration resource count"},
      {"4097 known", R"({"complete":false,"knownTotal":4097,"remaining":4094,"overflow":false})",
       "collaboration resource coverage"},
      {"remaining above known", R"({"complete":false,"knownTotal":3,"remaining":4,"overflow":false})",
       "collaboration resource coverage"},
      {"a cursor on a complete read",
       R"({"complete":true,"knownTotal":3,"remaining":0,"overflow":false,"nextCursor":"c"})",
       "collaboration resource continuation"},
      {"an empty cursor", R"({"complete":false,"knownTotal":5,"remaining":2,"overflow":false,"nextCursor":""})",
       "collaboration resource continuation"},
      {"a cursor that is a number",
       R"({"complete":false,"knownTotal":5,"remaining":2,"overflow":false,"nextCursor":7})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JSONValue value = with(with(participantJSON(), "resources", three), "resourceRead", c.read);
    if (c.failure == nullptr) {
      const CollaborationParticipant participant = read(value);
      EXPECT_EQ(participant.resources.size(), 3u);
      // Holds for both cases that read: one sends no cursor, the other sends the number 7, which
      // is dropped although an empty string is refused.
      EXPECT_EQ(participant.resourceRead.nextCursor, std::nullopt);
    } else {
      EXPECT_THAT([&] { (void)read(value); }, unreadableAs(c.failure));
    }
  }
}

// The binding stays hidden until viewerOwnsContext is true, and DEV-1 then reads as dev-1. A
// device id of 201 bytes is dropped to nullopt while the participant still reads.
TEST(CollaborationParticipant, ReadsTheDeviceOnlyForTheOwner) {
  const JSONValue bound = with(participantJSON(), "privateBinding", R"({"deviceId":"DEV-1"})");
  EXPECT_EQ(read(bound).deviceID, std::nullopt);
  EXPECT_EQ(read(with(bound, "viewerOwnsContext", "true")).deviceID, "dev-1");
  EXPECT_EQ(read(with(with(participantJSON(), "viewerOwnsContext", "true"), "privateBinding",
                      R"({"deviceId":)" + quoted(bytes(201)) + "}"))
                .deviceID,
            std::nullopt);
}

// An empty ref and one of 41 bytes both give way to the number, 12 becoming "#12". A negative
// number or a malformed space loses the whole item instead.
TEST(CollaborationBoardItem, FallsBackToTheNumberForItsRef) {
  const std::string ids = std::string(R"("id":")") + testing::kContextID + R"(","space":")" + testing::kSpaceID + "\"";
  EXPECT_EQ(CollaborationBoardItem::read(JSONValue::parse("{" + ids + R"(,"number":12,"ref":""})"))->ref, "#12");
  EXPECT_EQ(CollaborationBoardItem::read(JSONValue::parse("{" + ids + R"(,"number":12,"ref":)" + quoted(bytes(41)) + "}"))->ref,
            "#12");
  EXPECT_EQ(CollaborationBoardItem::read(JSONValue::parse("{" + ids + R"(,"number":1,"ref":"BUG-1"})"))->ref, "BUG-1");
  EXPECT_EQ(CollaborationBoardItem::read(JSONValue::parse("{" + ids + R"(,"number":-1})")), std::nullopt);
  const JSONValue badSpace = JSONValue::parse(std::string(R"({"id":")") + testing::kContextID + R"(","space":"s","number":1})");
  EXPECT_EQ(CollaborationBoardItem::read(badSpace), std::nullopt);
  // The same bad item inside a participant leaves boardItem empty rather than failing the read.
  EXPECT_EQ(read(with(participantJSON(), "boardItem", badSpace.encoded())).boardItem, std::nullopt);
}

// A participant whose execution was observed `age` before the page's asOf.
JSONValue observedBefore(std::chrono::seconds age) {
  // The text format carries whole seconds, so the time is cut to seconds first. An age of 3600 s
  // gives 2024-05-01T09:20:30Z.
  const auto observed = std::chrono::floor<std::chrono::seconds>(kAsOf - age);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(observed);
  char text[32];
  // gmtime yields the fields in UTC, which the closing Z states. The text takes 20 characters and
  // a terminator, so it fits.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&seconds));
  return with(participantJSON(), "execution", std::string(R"({"observedAt":")") + text + "\"}");
}

TEST(CollaborationParticipant, AgesOnTheBootClock) {
  ManualClock clock;
  // The hour itself already counts as quiet: at exactly 3600 s the participant is no longer active
  // and may have stopped.
  const CollaborationParticipant quiet = read(observedBefore(3600s), clock);
  EXPECT_EQ(quiet.activityAgeSeconds(clock), 3600.0);
  EXPECT_FALSE(quiet.active(clock));
  EXPECT_TRUE(quiet.mayHaveStopped(clock));

  // The same hour-old observation with a final progress report added: still not active, but no
  // longer taken as possibly stopped.
  const CollaborationParticipant working = read(with(observedBefore(3600s), "progress",
      R"({"seq":1,"at":"2024-05-01T10:20:30Z","text":"t","state":"working","final":true})"), clock);
  EXPECT_FALSE(working.active(clock));
  EXPECT_FALSE(working.mayHaveStopped(clock));

  // 3590 s at the read plus 10 s on the clock makes 3600 s, so a participant goes quiet without
  // being read again.
  const CollaborationParticipant recent = read(observedBefore(3590s), clock);
  EXPECT_TRUE(recent.active(clock));
  clock.advance(10s);
  EXPECT_EQ(recent.activityAgeSeconds(clock), 3600.0);
  EXPECT_FALSE(recent.active(clock));

  // A sent may_have_stopped is enough even at an age of 10 s. active() and mayHaveStopped() are
  // not opposites, as both hold here.
  const CollaborationParticipant flagged =
      read(with(observedBefore(10s), "activityState", R"("may_have_stopped")"), clock);
  EXPECT_TRUE(flagged.active(clock));
  EXPECT_TRUE(flagged.mayHaveStopped(clock));

  // The outer with() puts a new execution in place of the observed one. endedAt finishes the
  // participant even though "x" is no date, and a finished one is neither active nor possibly
  // stopped.
  const CollaborationParticipant ended = read(with(observedBefore(10s), "execution", R"({"endedAt":"x"})"), clock);
  EXPECT_TRUE(ended.finished());
  EXPECT_FALSE(ended.active(clock));
  EXPECT_FALSE(ended.mayHaveStopped(clock));
  EXPECT_EQ(read(participantJSON(), clock).activityAgeSeconds(clock), std::nullopt);
}

TEST(CollaborationParticipant, SeenAMomentAgo) {
  // Declared before the calls it watches, so that broken preconditions are collected and can be
  // compared at the end.
  ScopedContractRecorder contracts;
  ManualClock clock;
  const CollaborationParticipant participant = read(observedBefore(60s), clock);
  clock.advance(40s);
  ASSERT_EQ(participant.activityAgeSeconds(clock), 100.0);
  // Looks back 30 s from now: 60 s at the read plus 40 s elapsed is 100, and 30 less gives 70.
  const CollaborationParticipant earlier = participant.asSeen(30);
  EXPECT_EQ(earlier.activityAgeSeconds(clock), 70.0);
  EXPECT_EQ(earlier.id, participant.id);

  // No time has passed since this read, so looking back 30 s does not reach behind it and the age
  // stays 60. This breaks no precondition, which the empty list confirms.
  const CollaborationParticipant fresh = read(observedBefore(60s), clock);
  EXPECT_EQ(fresh.asSeen(30).activityAgeSeconds(clock), 60.0);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  (void)participant.asSeen(75);
  (void)participant.asSeen(std::numeric_limits<double>::quiet_NaN());
  // The two calls above each break the precondition, and ElementsAre wants the records in call
  // order. NaN has its own case because comparisons with it are false, so it can slip through a
  // plain range test.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a moment ago, not 75.0 s",
                                               "collaboration_participant.cpp"),
                          IsViolation(ContractKind::precondition, "a moment ago, not nan s",
                                               "collaboration_participant.cpp")));
}

}  // namespace
}  // namespace velto
