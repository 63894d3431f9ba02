/*
 * Checks that collaboration settings are read strictly and that the parts read can be written back
 * and labelled. The JSON builders nest: routeJSON() and policyJSON() feed settingsJSON(), and the
 * cases then change the result in one place. Where the progress reader gives an empty optional, a
 * broken policy, limit or route makes the read fail here, with a text that names the part at
 * fault.
 */
#include "client/collaboration/collaboration_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/collaboration/collaboration_test_support.h"

namespace velto {
namespace {

using testing::unreadableAs;
using testing::with;
using testing::without;

// Shared by the outer checks, such as the owner, the policy revision and the number of routes. The
// parts inside the consultation and the routes have texts of their own.
constexpr const char* kSettingsFailure = "owner consultation settings; update or refresh required";
// Sixty-four lower-case letters, a form the reader accepts; the same length in upper case is
// refused.
const std::string kRevision(64, 'a');

// The revision is part of a route's id, so two routes built with different revisions count as
// different ones. effort and reported_policy_revision are null here, which reads, while leaving
// either out does not.
std::string routeJSON(const std::string& revision = kRevision) {
  return std::string(R"({"device_id":")") + testing::kOwnerID + R"(","route_id":")" + testing::kSpaceID +
         R"(","route_revision":")" + revision +
         R"(","device_label":"Studio","profile_id":"work","account_ref":"acct","model":"m1",)"
         R"("effort":null,"selected":true,"reported_policy_revision":null})";
}

// The daily target is 2^53 - 1, the largest integer up to which a double still tells neighbouring
// integers apart.
JSONValue policyJSON() {
  return JSONValue::parse(
      R"({"enabled":true,"hard_root_token_limit":null,"daily_token_target":9007199254740991,)"
      R"("limits":{"maximum_duration_ms":120000,"maximum_sdk_turns":1,"maximum_output_tokens":8192,)"
      R"("maximum_concurrent_per_recipient":2,"maximum_admissions_per_30_minutes":32},"serving":{"kind":"inherit"}})");
}

// Takes the limits out of the policy, so that a test changing one of them starts from the same
// five values the settings carry.
JSONValue limitsJSON() {
  const JSONValue policy = policyJSON();
  return *policy["limits"].copy();
}

// routes is the text of a JSON array, brackets included, and is pasted in as it stands, so a test
// can send a list of its own making.
JSONValue settingsJSON(const std::string& routes = "[" + routeJSON() + "]") {
  return JSONValue::parse(std::string(R"({"schema":"velto-collaboration-settings/v2","owner_id":")") +
                          testing::kOwnerID + R"(","enabled":true,"policy_revision":9007199254740991,)"
                          R"("consultation":)" + policyJSON().encoded() +
                          R"(,"route_inventory":{"schema":"velto-collaboration-route-inventory/v2","routes":)" +
                          routes + R"(,"coverage":{"complete":true}}})");
}

JSONValue routeWith(std::string_view key, std::string_view value) { return with(JSONValue::parse(routeJSON()), key, value); }

TEST(CollaborationSettings, ReadsAWholeSettingsValue) {
  const CollaborationSettings settings =
      CollaborationSettings::read(with(with(settingsJSON(), "presetWords", "\"\""), "run_in_my_apps_decided", "false"));
  // The largest revision shown to read; one more, 2^53, is refused in the next test.
  EXPECT_EQ(settings.revision, 9'007'199'254'740'991);
  EXPECT_EQ(settings.consultation.dailyTokenTarget, 9'007'199'254'740'991);
  EXPECT_EQ(settings.consultation.hardRootTokenLimit, std::nullopt);
  EXPECT_TRUE(settings.consultation.serving.inherit);
  // Compares the written form with the JSON that was read, so a limit lost or renamed on the way
  // shows up.
  EXPECT_EQ(settings.consultation.limits.wire(), limitsJSON());
  ASSERT_EQ(settings.routes.size(), 1u);
  // The null effort adds neither a word nor a trailing separator.
  EXPECT_EQ(settings.routes[0].label(), "Studio \u00B7 work \u00B7 acct \u00B7 m1");
  EXPECT_EQ(settings.routes[0].id(), std::string(testing::kOwnerID) + ":" + testing::kSpaceID + ":" + kRevision);
  // The empty text that was sent counts as no preset words.
  EXPECT_EQ(settings.presetWords, std::nullopt);
  EXPECT_FALSE(settings.runInMyApps);
  EXPECT_EQ(settings.runInMyAppsDecided, false);
  // Writes the route's serving choice and reads it back. The check after it ties that choice to
  // the same device, route and revision that make up the route's id.
  EXPECT_EQ(CollaborationConsultationServing::read(settings.routes[0].serving.wire()), settings.routes[0].serving);
  EXPECT_EQ(settings.routes[0].serving,
            CollaborationConsultationServing::explicitProfile(testing::kOwnerID, testing::kSpaceID, kRevision));
}

TEST(CollaborationSettings, RefusesBrokenSettings) {
  std::string routes256 = "[", routes257 = "[";
  // Overwrites the first four characters with 1000 to 1256, so the revisions differ but keep their
  // 64 characters: i = 0 gives "1000" and sixty "a". With equal revisions the lists would break
  // the rule on route identities as well.
  for (int i = 0; i < 257; ++i) {
    std::string revision = kRevision;
    const std::string digits = std::to_string(1000 + i);
    revision.replace(0, digits.size(), digits);
    (i < 256 ? routes256 : routes257) += (i ? "," : "") + routeJSON(revision);
    // The first 256 routes go into both lists and the last, i = 256, into routes257 alone, so the
    // lists differ by that one route.
    if (i < 256) routes257 += (i ? "," : "") + routeJSON(revision);
  }
  // The accepted side of the limit, which shows that the 257 routes below are refused for their
  // number and not for their revisions.
  EXPECT_EQ(CollaborationSettings::read(settingsJSON(routes256 + "]")).routes.size(), 256u);
  // The last argument of with(), where given, names the object in which the member is changed,
  // here consultation. Members are checked as a closed set: a sixth limit is refused, and so is a
  // second member beside inherit, even a null one. The hard limit may be null but must be present.
  struct Case {
    const char* name;
    JSONValue value;
    std::string failure;
  } const cases[] = {
      {"revision 0", with(settingsJSON(), "policy_revision", "0"), kSettingsFailure},
      {"revision 1.5", with(settingsJSON(), "policy_revision", "1.5"), kSettingsFailure},
      {"revision 2^53", with(settingsJSON(), "policy_revision", "9007199254740992"), kSettingsFailure},
      {"revision as a string", with(settingsJSON(), "policy_revision", R"("7")"), kSettingsFailure},
      {"an owner that is no UUID", with(settingsJSON(), "owner_id", R"("me")"), kSettingsFailure},
      {"no consultation", without(settingsJSON(), "consultation"), kSettingsFailure},
      {"257 routes", settingsJSON(routes257 + "]"), kSettingsFailure},
      {"two equal routes", settingsJSON("[" + routeJSON() + "," + routeJSON() + "]"), "consultation route identities"},
      {"a sixth limit", with(settingsJSON(), "limits", with(limitsJSON(), "extra", "1").encoded(), "consultation"),
       "consultation execution limits"},
      {"two turns", with(settingsJSON(), "limits", with(limitsJSON(), "maximum_sdk_turns", "2").encoded(), "consultation"),
       "consultation execution limits"},
      {"three at once", with(settingsJSON(), "limits", with(limitsJSON(), "maximum_concurrent_per_recipient", "3").encoded(), "consultation"),
       "consultation execution limits"},
      {"inherit with a second member", with(settingsJSON(), "serving", R"({"kind":"inherit","device_id":null})", "consultation"),
       "consultation serving choice"},
      {"a hard limit of 65537", with(settingsJSON(), "hard_root_token_limit", "65537", "consultation"), "consultation token target"},
      {"no hard limit", with(settingsJSON(), "consultation", without(policyJSON(), "hard_root_token_limit").encoded()),
       "consultation policy"},
      {"a route revision in upper case", settingsJSON("[" + routeJSON(std::string(64, 'A')) + "]"), "consultation serving choice"},
  };
  testing::expectEachUnreadable(cases, &CollaborationSettings::read);
}

TEST(CollaborationConsultationRoute, ReadsRouteTextsAndEffort) {
  // The leading blanks are kept, where oneLineText() of a run would trim them. A label of nothing
  // but blanks is refused below.
  EXPECT_EQ(CollaborationConsultationRoute::read(routeWith("device_label", R"("  Studio")")).deviceLabel, "  Studio");
  // An effort that is set goes last in the label, after the model.
  EXPECT_EQ(CollaborationConsultationRoute::read(routeWith("effort", R"("high")")).label(),
            "Studio \u00B7 work \u00B7 acct \u00B7 m1 \u00B7 high");
  // The four text members fail under their JSON names, so a failure leads straight to the member.
  // effort and reported_policy_revision may be null but not missing, and a reported revision of 0
  // is refused like a policy revision of 0.
  struct Case {
    const char* name;
    JSONValue value;
    const char* failure;
  } const cases[] = {
      {"only spaces", routeWith("device_label", R"("   ")"), "consultation route device_label"},
      {"a tab", routeWith("model", R"("m\t1")"), "consultation route model"},
      {"a line feed", routeWith("profile_id", R"("a\nb")"), "consultation route profile_id"},
      {"an account of 2049 bytes", routeWith("account_ref", JSONValue(std::string(2049, 'a')).encoded()),
       "consultation route account_ref"},
      {"no effort", without(JSONValue::parse(routeJSON()), "effort"), "consultation effort"},
      {"an effort of 321 bytes", routeWith("effort", JSONValue(std::string(321, 'e')).encoded()), "consultation effort"},
      {"selected a string", routeWith("selected", R"("yes")"), "consultation route selection"},
      {"no reported revision", without(JSONValue::parse(routeJSON()), "reported_policy_revision"),
       "consultation route policy revision"},
      {"a reported revision of 0", routeWith("reported_policy_revision", "0"), "consultation route policy revision"},
  };
  testing::expectEachUnreadable(cases, [](const JSONValue& value) { return CollaborationConsultationRoute::read(value); });
}

}  // namespace
}  // namespace velto
