/*
 * Checks the notification mode of a conversation and the unread summary: what is sent, what is
 * read back and what is refused. Reading and setting a mode share one tool, and setting adds the
 * mode and the revision it builds on. The summary can be narrowed by conversation ids and can wait
 * for news after a known revision. Limits are tested on both sides, the last accepted value in one
 * test and the first refused one in RefusesBeforeSending.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/home/notifications_api.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using ::testing::Throws;

constexpr const char* kFile = "VeltoClient/notifications_modes.cpp";
constexpr const char* kUUID = "6f9619ff-8b86-d011-b42d-00c04fc964ff";

auto unreadableAnswerTo(const std::string& tool) {
  return Throws<VeltoError>(IsVeltoError(
      VeltoError::Code::unreadable,
      "Velto's answer to " + tool + " couldn't be read. This app may need an update."));
}

// The mode is pasted in as raw text, so a test can answer with a name that isn't a mode. The null
// scopeId must read as absent.
std::string modeAnswer(const std::string& mode, int revision) {
  return R"({"conversationId":"c1","scopeId":null,"revision":)" + std::to_string(revision) +
         R"(,"mode":")" + mode + R"("})";
}

// The read's mode is deliberately no known mode, since the summary must hand it on as text.
std::string summaryAnswer(int unread, int badge) {
  return R"({"unread":)" + std::to_string(unread) + R"(,"badge":)" + std::to_string(badge) +
         R"(,"revision":"r7","reads":[{"conversationId":"c1","upToSeq":4,"mode":"anything"}]})";
}

class NotificationsModesTest : public testing::ToolAPITest<NotificationsAPI> {};

TEST_F(NotificationsModesTest, ModeReadsTheModeInForce) {
  // The answer names c1 although "c 1" is asked for, so an id goes out with its space intact and
  // needn't match the one that comes back.
  answer("velto_notification_settings", modeAnswer("mentions", 0));
  // 200 characters is the longest id accepted; 201 is refused below.
  const std::string longest(200, 'c');
  EXPECT_EQ(api.mode("c 1"),
            (ConversationNotificationMode{"c1", std::nullopt, 0, NotificationMode::mentions}));
  EXPECT_EQ(onlyBody("velto_notification_settings"), R"({"conversationId":"c 1"})");
  (void)api.mode(longest);
  // Revision 0 was fine above, but -1 isn't. The mode is matched by case and can't be left out.
  for (const std::string& json : {modeAnswer("mentions", -1), modeAnswer("Mute", 1),
                                  std::string(R"({"conversationId":"c1","revision":1})")}) {
    SCOPED_TRACE(json);
    answer("velto_notification_settings", json);
    EXPECT_THAT([&] { (void)api.mode("c1"); }, unreadableAnswerTo("velto_notification_settings"));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(NotificationsModesTest, SetModeNeedsTheModeAskedFor) {
  answer("velto_notification_settings", modeAnswer("mute", 5));
  // The answer's revision may differ from the one sent: 4 goes out as the revision read, and 5
  // comes back.
  EXPECT_EQ(api.set(NotificationMode::mute, "c1", 4).revision, 5);
  EXPECT_EQ(onlyBody("velto_notification_settings"),
            R"({"conversationId":"c1","mode":"mute","revision":4})");
  // An answer in a different mode means the change didn't take hold, so it is an error even though
  // it is well formed.
  answer("velto_notification_settings", modeAnswer("mentions", 5));
  EXPECT_THAT([&] { (void)api.set(NotificationMode::mute, "c1", 4); },
              unreadableAnswerTo("velto_notification_settings"));
  // The enumerator byDefault travels as "default", and 0 is accepted as a revision to build on.
  answer("velto_notification_settings", modeAnswer("default", 0));
  EXPECT_EQ(api.set(NotificationMode::byDefault, "c1", 0).mode, NotificationMode::byDefault);
  EXPECT_EQ(lastBody("velto_notification_settings"),
            R"({"conversationId":"c1","mode":"default","revision":0})");
}

TEST_F(NotificationsModesTest, SummarySendsOnlyWhatIsGiven) {
  answer("velto_notification_summary", summaryAnswer(0, 0));
  // 100 is the most ids allowed. They are all the same one in upper case, and the expected body
  // repeats it 100 times, so ids are neither merged nor lowered.
  const std::vector<std::string> upper(100, "6F9619FF-8B86-D011-B42D-00C04FC964FF");
  std::string upperList;
  // Each id gets its own quotes, and a comma goes before all but the first, to match the array in
  // the body.
  for (const std::string& id : upper) upperList += (upperList.empty() ? "\"" : ",\"") + id + "\"";
  const std::string after100(100, 'r');
  // Whatever isn't given is left out of the body, including an empty list of ids. A wait of 0 is
  // still sent, because it differs from no wait.
  const testing::SendCase cases[] = {
      {"nothing", [&] { (void)api.summary({}, std::nullopt, std::nullopt); },
       "velto_notification_summary", "{}"},
      {"100 upper-case ids", [&] { (void)api.summary(upper, std::nullopt, std::nullopt); },
       "velto_notification_summary", R"({"conversations":[)" + upperList + "]}"},
      {"a wait of 0", [&] { (void)api.summary({kUUID}, "r1", 0); }, "velto_notification_summary",
       std::string(R"({"after":"r1","conversations":[")") + kUUID + R"("],"waitMs":0})"},
      {"a wait of 15000", [&] { (void)api.summary({}, after100, 15000); },
       "velto_notification_summary", R"({"after":")" + after100 + R"(","waitMs":15000})"},
  };
  expectSends(cases);
  const NotificationSummary summary = api.summary({}, std::nullopt, std::nullopt);
  EXPECT_EQ(summary.revision, "r7");
  ASSERT_EQ(summary.reads.size(), 1u);
  EXPECT_EQ(summary.reads[0].mode, "anything");
  EXPECT_EQ(summary.preferencesRevision, std::nullopt);
}

TEST_F(NotificationsModesTest, RefusesBeforeSending) {
  // Each id is a valid UUID, so it must be the count of 101 that is refused.
  const std::vector<std::string> tooMany(101, kUUID);
  // One message covers both rules for a wait: it runs from 0 to 15000 milliseconds, and it needs a
  // revision to wait after.
  const char* wait = "a wait of at most 15 seconds, after a revision read";
  const testing::RefusedCase cases[] = {
      {"an empty id", [&] { (void)api.mode(""); }, "a conversation is named by its id"},
      {"an id of 201", [&] { (void)api.mode(std::string(201, 'c')); },
       "a conversation is named by its id"},
      {"set on an id of 201", [&] { (void)api.set(NotificationMode::mute, std::string(201, 'c'), 1); },
       "a conversation is named by its id"},
      {"set at revision -1", [&] { (void)api.set(NotificationMode::mute, "c1", -1); },
       "a revision read"},
      {"101 ids", [&] { (void)api.summary(tooMany, std::nullopt, std::nullopt); },
       "up to 100 conversations, by Core's ids"},
      {"not a UUID", [&] { (void)api.summary({"c1"}, std::nullopt, std::nullopt); },
       "up to 100 conversations, by Core's ids"},
      {"a wait of 15001", [&] { (void)api.summary({}, "r", 15001); }, wait},
      {"a wait of -1", [&] { (void)api.summary({}, "r", -1); }, wait},
      {"a wait without after", [&] { (void)api.summary({}, std::nullopt, 10); }, wait},
      {"an empty after", [&] { (void)api.summary({}, "", std::nullopt); }, "a revision read"},
      {"an after of 101", [&] { (void)api.summary({}, std::string(101, 'r'), std::nullopt); },
       "a revision read"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(NotificationsModesTest, SummaryCountsThatDoNotHoldAreUnreadable) {
  // The badge can't exceed the unread count, as 3 over 2 does here, nor be negative. The last
  // answer has sound counts but lacks reads, which is required.
  for (const std::string& json :
       {summaryAnswer(2, 3), summaryAnswer(0, -1),
        std::string(R"({"unread":1,"badge":0,"revision":"r"})")}) {
    SCOPED_TRACE(json);
    answer("velto_notification_summary", json);
    EXPECT_THAT([&] { (void)api.summary({}, std::nullopt, std::nullopt); },
                unreadableAnswerTo("velto_notification_summary"));
  }
  // Bad answers are reported by throwing; they must not also be recorded as contract violations,
  // which are for the caller's mistakes.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
