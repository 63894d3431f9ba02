/*
 * Checks the notification preferences, which hold an account record and a device record, each with
 * its own revision. Reading needs both records to be sound, while a change sends new values under
 * the revision last read and checks only the record it changed. The remaining tests work on the
 * values alone: whether quiet hours cover a moment in their own time zone, how a pause and quiet
 * hours combine, and how bad quiet hours are reported.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/date_time_text.h"
#include "client/home/notifications_api.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using ::testing::Throws;
using QuietHours = NotificationPreferences::QuietHours;

constexpr const char* kFile = "VeltoClient/notifications_preferences.cpp";

// values is pasted in after mobile, inside the account's values, so it must start with a comma.
// The revisions are free to be negative, which the tests use to spoil one record at a time.
std::string preferences(int accountRevision, int deviceRevision, const std::string& values = "") {
  return R"({"account":{"revision":)" + std::to_string(accountRevision) +
         R"(,"values":{"notify":"all","previews":true,"mobile":"always")" + values +
         R"(}},"device":{"revision":)" + std::to_string(deviceRevision) +
         R"(,"effective":{"banners":true,"badge":false,"sound":true,"bounce":false}}})";
}

auto unreadable() {
  return Throws<VeltoError>(IsVeltoError(
      VeltoError::Code::unreadable,
      "Velto's answer to velto_notification_settings couldn't be read. This app may need an "
      "update."));
}

// Dereferences the result at once, so text must be a date and time that can be read.
Date at(const char* text) { return *date_time_text::readDateTime(text, {}); }

class NotificationsPreferencesTest : public testing::ToolAPITest<NotificationsAPI> {};

TEST_F(NotificationsPreferencesTest, PreferencesReadBothRecords) {
  // The quiet hours run from 22:00 (1320) to 07:00 (420) on Monday (0) and Sunday (6). The unknown
  // member must be ignored, not refused.
  answer("velto_notification_settings",
         preferences(3, 0, R"(,"pausedUntil":null,"quietHours":{"days":[0,6],"startMinute":1320,)"
                           R"("endMinute":420,"timeZone":"Europe/Paris"},"unknown":1)"));
  const NotificationPreferences read = api.preferences();
  EXPECT_EQ(onlyBody("velto_notification_settings"), "{}");
  EXPECT_EQ(read.account.revision, 3);
  EXPECT_EQ(read.account.values.notify, "all");
  EXPECT_EQ(read.account.values.quietHours,
            (QuietHours{{0, 6}, 1320, 420, "Europe/Paris"}));
  // The device's id is optional; the answer doesn't give one.
  EXPECT_EQ(read.device.id, std::nullopt);
  EXPECT_EQ(read.device.effective, (NotificationPreferences::Device{true, false, true, false}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(NotificationsPreferencesTest, AnswersOfAnotherShapeOrANegativeRevisionAreUnreadable) {
  const std::string noEffective =
      R"({"account":{"revision":1,"values":{"notify":"all","previews":true,"mobile":"m"}},)"
      R"("device":{"revision":1}})";
  const std::string previewsText =
      R"({"account":{"revision":1,"values":{"notify":"all","previews":"yes","mobile":"m"}},)"
      R"("device":{"revision":1,"effective":{"banners":true,"badge":true,"sound":true,"bounce":true}}})";
  // Text isn't taken for a boolean, a negative revision in either record spoils the answer, and
  // quiet hours with days but no minutes or zone are unreadable instead of being dropped.
  for (const std::string& json :
       {noEffective, previewsText, preferences(-1, 0), preferences(0, -1),
        preferences(0, 0, R"(,"quiet_hours":null,"quietHours":{"days":[0]})")}) {
    SCOPED_TRACE(json);
    answer("velto_notification_settings", json);
    EXPECT_THAT([&] { (void)api.preferences(); }, unreadable());
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(NotificationsPreferencesTest, ChangesSendTheValuesUnderTheRevisionRead) {
  // The device revision of -1 doesn't disturb an account change, which looks at the account's 5.
  // The same answer makes the device change below unreadable.
  answer("velto_notification_settings", preferences(5, -1));
  EXPECT_EQ(api.changeAccount({{"pausedUntil", JSONValue()}}, 0).account.revision, 5);
  EXPECT_EQ(onlyBody("velto_notification_settings"), R"({"revision":0,"values":{"pausedUntil":null}})");
  // The error comes from the answer, not the argument: the body checked next shows that the
  // request was sent, with null as a permitted device value.
  EXPECT_THAT([&] { (void)api.changeDevice({{"sound", JSONValue()}}, 2); }, unreadable());
  EXPECT_EQ(lastBody("velto_notification_settings"),
            R"({"device":true,"revision":2,"values":{"sound":null}})");

  // The reverse case: now the account's revision is bad, so the device change succeeds and the
  // account change fails.
  answer("velto_notification_settings", preferences(-1, 4));
  EXPECT_EQ(api.changeDevice({{"banners", JSONValue(false)}, {"badge", JSONValue(true)}}, 1)
                .device.revision,
            4);
  EXPECT_EQ(lastBody("velto_notification_settings"),
            R"({"device":true,"revision":1,"values":{"badge":true,"banners":false}})");
  EXPECT_THAT([&] { (void)api.changeAccount({{"notify", JSONValue("all")}}, 1); }, unreadable());
}

TEST_F(NotificationsPreferencesTest, ChangesRefuseBeforeSending) {
  const char* accountKeys =
      "the account's values are notify, previews, mobile, pausedUntil and quietHours";
  const char* deviceKeys = "a device's values are banners, badge, sound and bounce";
  const char* deviceValue = "a device's value is on, off or the default";
  // Account and device each accept only their own keys, in camel case, and at least one of them. A
  // device value must be a real boolean or null, so neither "on" nor 1 will do.
  const testing::RefusedCase cases[] = {
      {"no account values", [&] { (void)api.changeAccount({}, 1); }, accountKeys},
      {"snake case", [&] { (void)api.changeAccount({{"quiet_hours", JSONValue()}}, 1); }, accountKeys},
      {"a device key", [&] { (void)api.changeAccount({{"banners", JSONValue(true)}}, 1); }, accountKeys},
      {"account revision -1", [&] { (void)api.changeAccount({{"notify", JSONValue("x")}}, -1); },
       "a revision read"},
      {"no device values", [&] { (void)api.changeDevice({}, 1); }, deviceKeys},
      {"an account key", [&] { (void)api.changeDevice({{"notify", JSONValue(true)}}, 1); }, deviceKeys},
      {"sound on as text", [&] { (void)api.changeDevice({{"sound", JSONValue("on")}}, 1); }, deviceValue},
      {"sound as 1", [&] { (void)api.changeDevice({{"sound", JSONValue(1)}}, 1); }, deviceValue},
      {"device revision -1", [&] { (void)api.changeDevice({{"sound", JSONValue(true)}}, -1); },
       "a revision read"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST(QuietHours, Covers) {
  struct Case {
    const char* name;
    QuietHours hours;
    const char* moment;
    bool covered;
  };
  // An end before the start means the hours run past midnight: Monday 22:00 to Tuesday 07:00. Only
  // the day they start on is listed.
  const QuietHours mondayNight{{0}, 1320, 420, "Europe/Paris"};
  // Saturday and Sunday from 09:00 (540) to 17:00 (1020), with no midnight to cross.
  const QuietHours weekend{{5, 6}, 540, 1020, "America/New_York"};
  const QuietHours tokyo{{0}, 1320, 420, "Asia/Tokyo"};
  // The start minute is covered and the end minute isn't. After midnight the day before decides:
  // Tuesday 06:59 is covered through Monday, but Monday 06:00 would need Sunday in the list. The
  // unknown zone is tried on a Wednesday, far from its Monday window, so being covered there can't
  // come from the window: a zone that can't be found counts as quiet.
  const Case cases[] = {
      // Europe/Paris is UTC+1 in January and UTC+2 in July.
      {"Monday 23:00", mondayNight, "2024-01-08T22:00:00Z", true},
      {"Tuesday 06:59", mondayNight, "2024-01-09T05:59:00Z", true},
      {"Tuesday 07:00", mondayNight, "2024-01-09T06:00:00Z", false},
      {"Monday 06:00, Sunday not listed", mondayNight, "2024-01-08T05:00:00Z", false},
      {"Monday 21:59", mondayNight, "2024-01-08T20:59:00Z", false},
      {"summer Monday 23:00", mondayNight, "2024-07-08T21:00:00Z", true},
      {"summer Monday 22:00 UTC is Tuesday 00:00", mondayNight, "2024-07-08T22:00:00Z", true},
      {"summer Tuesday 07:00", mondayNight, "2024-07-09T05:00:00Z", false},
      // America/New_York is UTC-5 in winter and UTC-4 in summer.
      {"Sunday 09:00", weekend, "2024-01-07T14:00:00Z", true},
      {"Sunday 17:00", weekend, "2024-01-07T22:00:00Z", false},
      {"Monday 10:00", weekend, "2024-01-08T15:00:00Z", false},
      {"summer Saturday 09:00", weekend, "2024-07-06T13:00:00Z", true},
      {"summer Saturday 08:59", weekend, "2024-07-06T12:59:00Z", false},
      // Asia/Tokyo has no daylight saving time.
      {"Tokyo Monday 22:00", tokyo, "2024-07-08T13:00:00Z", true},
      {"Tokyo Monday 21:59", tokyo, "2024-07-08T12:59:00Z", false},
      {"Sunday night runs into Monday", QuietHours{{6}, 1320, 420, "Europe/Paris"},
       "2024-01-08T05:00:00Z", true},
      {"an unknown zone", QuietHours{{0}, 60, 120, "Nowhere/Else"}, "2024-07-10T12:00:00Z", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.hours.covers(at(c.moment)), c.covered);
  }
}

TEST(NotificationAccount, QuietWhilePausedOrInTheQuietHours) {
  NotificationPreferences::Account account{"all", true, "always", std::nullopt, std::nullopt};
  const Date noon = at("2029-06-01T12:00:00Z");
  EXPECT_FALSE(account.quiet(noon));
  // Both forms must parse, with and without a fraction of a second. The pause holds until that
  // moment and has run out by the next day.
  for (const char* until : {"2030-01-01T00:00:00.5Z", "2030-01-01T00:00:00Z"}) {
    account.pausedUntil = until;
    EXPECT_TRUE(account.pausedUntilDate()) << until;
    EXPECT_TRUE(account.quiet(noon)) << until;
    EXPECT_FALSE(account.quiet(at("2030-01-02T00:00:00Z"))) << until;
  }
  // A date without a time can't be read as the end of a pause, so it doesn't silence anything.
  account.pausedUntil = "2030-01-01";
  EXPECT_EQ(account.pausedUntilDate(), std::nullopt);
  EXPECT_FALSE(account.quiet(noon));
  // Noon is minute 720, between 600 and 780. The quiet hours are enough by themselves, although
  // the unreadable pause is still set.
  account.quietHours = QuietHours{{4}, 600, 780, "UTC"};  // Friday 10:00 to 13:00
  EXPECT_TRUE(account.quiet(noon));
}

TEST(QuietHours, MakeReportsBadValuesAndKeepsThem) {
  ScopedContractRecorder contracts;
  // Breaks three rules at once: no days, equal start and end, and no zone. Each is reported in
  // that order, and the values are still kept as given.
  const QuietHours hours = QuietHours::make({}, 60, 60, "");
  EXPECT_EQ(hours, (QuietHours{{}, 60, 60, ""}));
  // One letter shorter than kFile: make reports from a different file than the API's refusals, so
  // the two names can't be swapped.
  const char* file = "VeltoClient/notification_preferences.cpp";
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(
                  IsViolation(ContractKind::precondition, "weekdays from Monday (0) to Sunday (6)", file),
                  IsViolation(ContractKind::precondition, "two different minutes of a day", file),
                  IsViolation(ContractKind::precondition, "a time zone", file)));
  // A fresh recorder, so the three violations above don't count. The values are the outer limits
  // that are still valid: days 0 and 6, minutes 0 and 1439.
  ScopedContractRecorder clean;
  (void)QuietHours::make({0, 6}, 0, 1439, "UTC");
  EXPECT_THAT(clean.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
