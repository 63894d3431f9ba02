/*
 * Checks how a notification is turned into a message from a sender, with the picture fetched from
 * a local fake server and the platform replaced by a recorder. An update reads the sender from the
 * notice, may fetch the picture within a time budget, donates an incoming interaction and then
 * attaches the intent to the content. A failed picture costs no more than the picture, while
 * cancellation or a platform failure gives back the notice unchanged. The last test covers the
 * server origin kept in a folder for the app group.
 */
#include "client/people/communication_notice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stop_token>
#include <string>

#include "client/core/log.h"
#include "client/core/task.h"
#include "tests/client/people/notice_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/temp_folder.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::jpegLike;
using testing::noticeFrom;
using testing::RecordingPlatform;

// Violations are matched against the file they were reported from, so this must stay equal to the
// name the code under test reports.
constexpr const char* kFile = "VeltoClient/communication_notice.cpp";
// The sender's JSON and the fake server's route share this path; if they differed, the picture
// would not be found.
constexpr const char* kPicture = "/api/people/pictures/notify/ana-1";

// The conversation is pasted in as raw JSON, so it must be an object already written out. An empty
// string leaves the key out.
std::string personSender(const std::string& conversation = "") {
  return std::string(R"({"id":"u-1","name":"Ana","is_person":true,"picture":")") + kPicture + "\"" +
         (conversation.empty() ? "" : ",\"conversation\":" + conversation) + "}";
}

TEST(CommunicationNotice, AppGroupFromTheBundle) {
  // Names of up to 200 characters pass and 201 is too long. A value still holding "$(...)" is a
  // build setting that was not filled in, so it counts as no group.
  const struct {
    const char* name;
    JSONValue value;
    std::optional<std::string> group;
  } cases[] = {
      {"a name", JSONValue("8RZT2PLQ3V.morvetta.velto"), "8RZT2PLQ3V.morvetta.velto"},
      {"200 characters", JSONValue(std::string(200, 'g')), std::string(200, 'g')},
      {"201 characters", JSONValue(std::string(201, 'g')), std::nullopt},
      {"unexpanded", JSONValue("$(VELTO_APP_GROUP)"), std::nullopt},
      {"empty", JSONValue(""), std::nullopt},
      {"a number", JSONValue(7), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bundle bundle(JSONValue(JSONValue::Object{{"VeltoAppGroup", c.value}}));
    EXPECT_EQ(CommunicationNotice::appGroup(bundle), c.group);
  }
  EXPECT_EQ(CommunicationNotice::appGroup(Bundle()), std::nullopt);
}

// Each test gets its own server, platform and recorder. Members are destroyed in reverse order, so
// the recorder, declared first, outlives the server and the platform.
class CommunicationNoticeTest : public ::testing::Test {
 protected:
  // The budget is in seconds. Tests that need another origin call CommunicationNotice::update
  // directly.
  NotificationContent update(const NotificationContent& content, double budget = 5) {
    return CommunicationNotice::update(content, core.origin(), budget, platform);
  }
  // The reply is taken by value, so a case table can hand over its entry and keep it.
  void servePicture(Reply reply) { core.on("GET", kPicture, std::move(reply)); }

  ScopedContractRecorder contracts;
  FakeCoreServer core;
  RecordingPlatform platform;
};

TEST_F(CommunicationNoticeTest, WithoutASenderTheNoticeIsUnchanged) {
  // An id with a space in it is refused, and the sender is then dropped as a whole, even though
  // the name is good.
  for (const std::string sender : {"", R"({"id":"u 1","name":"Ana"})"}) {
    SCOPED_TRACE(sender);
    const auto content = noticeFrom(sender);
    EXPECT_EQ(update(content), content);
  }
  // The notice must not only look the same: nothing may have been donated or requested either.
  EXPECT_THAT(platform.donations(), IsEmpty());
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(CommunicationNoticeTest, APersonInATwoPersonConversation) {
  // The type is compared without regard to case or to parameters after the semicolon.
  servePicture(Reply::text(jpegLike(), 200).header("Content-Type", "IMAGE/JPEG; charset=binary"));
  const auto content =
      noticeFrom(personSender(R"({"id":"c-1","title":"Plans","group":false})"), "See you");
  const NotificationContent updated = update(content);

  ASSERT_TRUE(updated.communication);
  const SendMessageIntent& intent = *updated.communication;
  // The sender's id serves both as the handle's value and as the custom identifier.
  EXPECT_EQ(intent.sender.handle, (PersonHandle{"u-1", PersonHandle::Type::unknown}));
  EXPECT_EQ(intent.sender.displayName, "Ana");
  EXPECT_EQ(intent.sender.customIdentifier, "u-1");
  EXPECT_EQ(intent.sender.image, jpegLike());
  EXPECT_FALSE(intent.sender.isMe);
  // Between two persons the one recipient is the user. The title "Plans" is not used as a group
  // name, because group is false.
  ASSERT_EQ(intent.recipients.size(), 1u);
  EXPECT_EQ(intent.recipients[0].handle.value, "me");
  EXPECT_TRUE(intent.recipients[0].isMe);
  EXPECT_EQ(intent.speakableGroupName, std::nullopt);
  EXPECT_EQ(intent.conversationIdentifier, "c-1");
  EXPECT_EQ(intent.content, "See you");
  // The intent is added to the content and does not replace its own title and body.
  EXPECT_EQ(updated.title, content.title);
  EXPECT_EQ(updated.body, content.body);

  // The donated interaction holds the same intent that was attached to the content.
  EXPECT_THAT(platform.donations(),
              ElementsAre(Interaction{intent, Interaction::Direction::incoming}));
  const RecordedRequest request = core.lastRequest();
  // The fetch asks for a JPEG and carries a request id, but no authorization header.
  EXPECT_EQ(request.header("accept"), "image/jpeg");
  EXPECT_EQ(request.header("authorization"), std::nullopt);
  EXPECT_TRUE(request.header("x-velto-request-id"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(CommunicationNoticeTest, AGroupConversationNamesTheGroup) {
  // Without a picture the rest of the update still has to go through, so this also covers a failed
  // fetch.
  servePicture(Reply::withStatus(404));
  const auto updated =
      update(noticeFrom(personSender(R"({"id":"c-2","title":" Team ","group":true})")));
  ASSERT_TRUE(updated.communication);
  const auto& recipients = updated.communication->recipients;
  // A group lists the user first and then the sender, where a two-person conversation lists just
  // the user.
  ASSERT_EQ(recipients.size(), 2u);
  EXPECT_TRUE(recipients[0].isMe);
  EXPECT_EQ(recipients[1], updated.communication->sender);
  // The spaces around " Team " are trimmed for the group name.
  EXPECT_EQ(updated.communication->speakableGroupName, "Team");
  EXPECT_EQ(updated.communication->sender.image, std::nullopt);

  const auto untitled = update(noticeFrom(personSender(R"({"id":"c-2","group":true})")));
  EXPECT_EQ(untitled.communication->speakableGroupName, std::nullopt);
}

TEST_F(CommunicationNoticeTest, PictureAnswersThatAreRefused) {
  // Each answer breaks one condition: the type, the exact status 200, the JPEG bytes, the size or
  // the connection. 1,048,577 is one byte over 1 MiB. The chunked case sends no length ahead, so
  // the limit has to hold for the bytes as they arrive and not just for a declared size.
  const struct {
    const char* name;
    Reply reply;
  } cases[] = {
      {"a PNG type", Reply::text(jpegLike()).header("Content-Type", "image/png")},
      {"no type", Reply::withStatus(200)},
      {"status 203", Reply::text(jpegLike(), 203).header("Content-Type", "image/jpeg")},
      {"not a JPEG body", Reply::text("GIF89a....").header("Content-Type", "image/jpeg")},
      {"empty", Reply::text("").header("Content-Type", "image/jpeg")},
      {"over 1 MiB", Reply::text(jpegLike(1'048'577)).header("Content-Type", "image/jpeg")},
      {"over 1 MiB, chunked",
       Reply::text(jpegLike(1'048'577)).header("Content-Type", "image/jpeg").chunked()},
      {"a redirect", Reply::redirect(302, "/elsewhere")},
      {"a hang-up", Reply::hangUp()},
  };
  // The redirect's target would serve a good picture, so following it would show up as an image on
  // the sender.
  core.on("GET", "/elsewhere", Reply::text(jpegLike()).header("Content-Type", "image/jpeg"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    servePicture(c.reply);
    const auto updated = update(noticeFrom(personSender()));
    // The notice must still become a communication; a refused picture is not a reason to give it
    // up.
    ASSERT_TRUE(updated.communication);
    EXPECT_EQ(updated.communication->sender.image, std::nullopt);
  }
  // Looks at the recorded paths too, because a picture fetched from the target and then dropped
  // would leave the sender looking the same.
  for (const auto& request : core.requests()) EXPECT_NE(request.path, "/elsewhere");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(CommunicationNoticeTest, OneMiBIsAccepted) {
  // Exactly 1 MiB is the largest size accepted, the other side of the limit tested above.
  servePicture(Reply::text(jpegLike(1'048'576)).header("Content-Type", "image/jpeg"));
  EXPECT_EQ(update(noticeFrom(personSender())).communication->sender.image->size(), 1'048'576u);
}

TEST_F(CommunicationNoticeTest, NoRequestWithoutAPersonOrAnOrigin) {
  // A sender that is not a person still gets a communication, but its picture path is left alone.
  const auto notAPerson =
      noticeFrom(std::string(R"({"id":"a-1","name":"Agent","is_person":false,"picture":")") +
                 kPicture + "\"}");
  EXPECT_TRUE(update(notAPerson).communication);
  const auto content = noticeFrom(personSender());
  // A missing origin and plain http to a named host both rule out the fetch, and the notice is
  // then built without the picture.
  for (const auto& origin :
       {std::optional<std::string>(), std::optional<std::string>("http://core.example")}) {
    const auto updated = CommunicationNotice::update(content, origin, 5, platform);
    ASSERT_TRUE(updated.communication);
    EXPECT_EQ(updated.communication->sender.image, std::nullopt);
  }
  // The count covers the whole test, so neither the agent nor the two origins may have led to a
  // request.
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(CommunicationNoticeTest, BudgetRule) {
  servePicture(Reply::text(jpegLike()).header("Content-Type", "image/jpeg"));
  // The upper bound belongs to the range: 30 seconds fetches the picture and reports nothing.
  EXPECT_TRUE(update(noticeFrom(personSender()), 30).communication->sender.image);
  EXPECT_THAT(contracts.violations(), IsEmpty());
  for (const double budget : {0.0, 31.0}) {
    SCOPED_TRACE(budget);
    // Violations add up over the loop, so the count is compared with the one before the call. Both
    // 0 and 31 are outside the range and are reported once, yet the update still returns a
    // communication.
    const auto before = contracts.violations().size();
    EXPECT_TRUE(update(noticeFrom(personSender()), budget).communication);
    const auto after = contracts.violations();
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_THAT(after.back(),
                IsViolation(ContractKind::precondition, "a budget of up to 30 seconds", kFile));
  }
}

TEST_F(CommunicationNoticeTest, TheBudgetBoundsTheWholeFetch) {
  servePicture(Reply::text(jpegLike())
                   .header("Content-Type", "image/jpeg")
                   .delayed(std::chrono::milliseconds(3000)));
  // The reply takes 3 seconds and the budget is 0.2, so the fetch is given up. Running out of time
  // costs the picture, whereas cancelling gives up the whole update.
  const auto updated = update(noticeFrom(personSender()), 0.2);
  ASSERT_TRUE(updated.communication);
  EXPECT_EQ(updated.communication->sender.image, std::nullopt);
}

TEST_F(CommunicationNoticeTest, CancelledWhileFetchingGivesTheNoticeUnchanged) {
  // The delay keeps the fetch open long enough for the stop to arrive in the middle of it.
  servePicture(Reply::text(jpegLike())
                   .header("Content-Type", "image/jpeg")
                   .delayed(std::chrono::milliseconds(3000)));
  const auto content = noticeFrom(personSender());
  std::stop_source stop;
  // The update runs as a task of its own so that this thread can stop it. The lambda captures
  // locals by reference, so they must outlive the task.
  auto task = spawn([&] {
    return withCancellation(stop.get_token(), [&] {
      return CommunicationNotice::update(content, core.origin(), 5, platform);
    });
  });
  // Waits until the server has seen the request; a stop before that would test an update that had
  // not begun to fetch.
  ASSERT_TRUE(core.waitForRequests(1, std::chrono::seconds(5)));
  stop.request_stop();
  // No donation may have been made, so the cancelled update must stop before it reaches the
  // platform.
  EXPECT_EQ(task.get(), content);
  EXPECT_THAT(platform.donations(), IsEmpty());
}

TEST_F(CommunicationNoticeTest, PlatformFailuresLeaveTheNoticeUnchanged) {
  servePicture(Reply::withStatus(404));
  const auto content = noticeFrom(personSender());
  log_testing::captureLog();
  platform.failDonationWith(
      std::make_exception_ptr(NoticePlatformError("INIntentErrorDomain", 1901)));
  EXPECT_EQ(update(content), content);
  // The donation failure has to be cleared first, or the update would stop there again and not
  // reach the failure set next.
  platform.failDonationWith(nullptr);
  platform.failUpdateWith(std::make_exception_ptr(NoticePlatformError("UNErrorDomain", 1)));
  EXPECT_EQ(update(content), content);
  // Errors from these two domains are expected in normal use, so they are logged with their domain
  // and code and are not reported as violations.
  EXPECT_THAT(
      log_testing::capturedLog(),
      ElementsAre("info [morvetta.velto.pictures] notice.not_updated INIntentErrorDomain 1901",
                  "info [morvetta.velto.pictures] notice.not_updated UNErrorDomain 1"));
  log_testing::stopCapturing();
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // An error from another domain, or of another type, is reported as a broken invariant. The
  // notice still comes back unchanged, so the user sees the original in either case.
  platform.failUpdateWith(std::make_exception_ptr(NoticePlatformError("OtherDomain", 2)));
  EXPECT_EQ(update(content), content);
  platform.failUpdateWith(std::make_exception_ptr(std::runtime_error("broken")));
  EXPECT_EQ(update(content), content);
  EXPECT_THAT(
      contracts.violations(),
      ElementsAre(IsViolation(ContractKind::invariant, HasSubstr("an unexpected error"), kFile),
                  IsViolation(ContractKind::invariant, HasSubstr("an unexpected error"), kFile)));
}

TEST(NotificationServerOrigin, KeptInTheAppGroupsDefaults) {
  ScopedContractRecorder contracts;
  // The defaults are kept under a temporary folder, so the test does not touch the real ones of
  // the group.
  TempFolder folder;
  const std::string group = "8RZT2PLQ3V.morvetta.velto";
  EXPECT_EQ(notificationServerOrigin(group, folder.path()), std::nullopt);
  writeNotificationServerOrigin("https://Core.Example:443/", group, folder.path());
  // The origin is read back in normal form: lower case, without the closing slash and without 443,
  // the default port of https.
  EXPECT_EQ(notificationServerOrigin(group, folder.path()), "https://core.example");
  // Plain http to a named host is not given back, and the good origin written before it is gone as
  // well. A loopback address may use http, and its port 8080 is kept because it is not the
  // default.
  writeNotificationServerOrigin("http://core.example", group, folder.path());
  EXPECT_EQ(notificationServerOrigin(group, folder.path()), std::nullopt);
  writeNotificationServerOrigin("http://127.0.0.1:8080", group, folder.path());
  EXPECT_EQ(notificationServerOrigin(group, folder.path()), "http://127.0.0.1:8080");
  // Writing no origin clears the stored one.
  writeNotificationServerOrigin(std::nullopt, group, folder.path());
  EXPECT_EQ(notificationServerOrigin(group, folder.path()), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // An empty group is a caller's mistake: it is reported and answered with no origin. It comes
  // after the check for no violations so that the two do not mix.
  EXPECT_EQ(notificationServerOrigin("", folder.path()), std::nullopt);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "an app group", kFile)));
}

}  // namespace
}  // namespace velto
