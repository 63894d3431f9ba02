// A cap's standing and its proposed versions, against the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/caps/caps_api.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/caps/caps_api_test_support.h"
#include "tests/support/stop_mode.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;
using testing::CapsAPITest;
using testing::failureOf;
using testing::repeated;

constexpr const char* kFile = "VeltoClient/cap_standing_operations.cpp";

TEST_F(CapsAPITest, ReadsWhereACapStands) {
  // Entries are kept once by their id, and the first wins. Of the three changes the second repeats
  // v1 and the third has no versionId, which leaves "First"; the second form for "look" goes in
  // the same way.
  answer("velto_cap_show", R"({"cap":{
      "changes":[{"versionId":"v1","title":"First"},{"versionId":"v1","title":"Again"},
                 {"title":"no id"}],
      "tryForms":[{"operation":"look","summary":"one"},{"operation":"look","summary":"two"}],
      "publish":{"name":"notes","orgs":[{"id":"o"}]},
      "publishHeld":" 2026-04-01T08:00:00Z ",
      "check":{"lead":"Try it"}}})");
  const CapStanding standing = api.standing("c1");
  EXPECT_EQ(lastBody("velto_cap_show"), R"({"capId":"c1"})");
  ASSERT_EQ(standing.changes.size(), 1u);
  EXPECT_EQ(standing.changes[0].title, "First");
  ASSERT_EQ(standing.tryForms.size(), 1u);
  EXPECT_EQ(standing.tryForms[0].operation, "look");
  EXPECT_TRUE(standing.publish);
  // The time was sent with a space on either side and is still read.
  EXPECT_TRUE(standing.publishHeld);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // "soon" isn't a time, so publishHeld is left empty while the rest is still read. changesWaiting
  // reads its list from the same kind of answer, and a change without a title still counts.
  answer("velto_cap_show", R"({"cap":{"publishHeld":"soon","changes":[{"versionId":"v2"}]}})");
  EXPECT_EQ(api.standing("c1").publishHeld, std::nullopt);
  ASSERT_EQ(api.changesWaiting("c1").size(), 1u);

  // An answer without a cap reads as a standing with nothing in it, not as a failure. Callers
  // therefore can't tell it from a cap that has nothing waiting.
  answer("velto_cap_show", R"({"other":1})");
  const CapStanding bare = api.standing("c1");
  EXPECT_THAT(bare.changes, IsEmpty());
  EXPECT_THAT(bare.tryForms, IsEmpty());
  EXPECT_EQ(bare.publish, std::nullopt);
  EXPECT_EQ(bare.publishHeld, std::nullopt);
  EXPECT_EQ(bare.check, std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(CapsAPITest, ReviewsTheVersionAskedForOnly) {
  // A version of 100 characters is accepted for a review, although tryOut refuses one of 41. The
  // two don't share a limit.
  const std::string version = repeated("v", 100);
  answer("velto_cap_change_show",
         R"({"change":{"versionId":")" + version + R"(","title":"T"},"tryForms":[]})");
  EXPECT_EQ(api.change(version, "c1").title, "T");
  EXPECT_EQ(lastBody("velto_cap_change_show"),
            R"({"capId":"c1","versionId":")" + version + R"("})");

  // Without a versionId the answer can't be matched to v1, so it is refused as unreadable even
  // though it has a title.
  answer("velto_cap_change_show", R"({"change":{"title":"T"}})");
  const auto unreadable = failureOf<VeltoError>([&] { (void)api.change("v1", "c1"); });
  ASSERT_TRUE(unreadable);
  EXPECT_THAT(*unreadable,
              IsVeltoError(VeltoError::Code::unreadable,
                           "Velto's answer to velto_cap_change_show couldn't be read. This app "
                           "may need an update."));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Another change than the one asked for is refused, and nothing stops.
  answer("velto_cap_change_show", R"({"change":{"versionId":"v2"}})");
  // Drops the requests made so far, so that the body check below sees just the one from the next
  // call.
  core.clearRequests();
  // Kept as a lambda because it runs twice: first to compare the failure, then again under
  // expectNoStop. The check of the single body has to stay between the two.
  const auto another = [&] { (void)api.change("v1", "c1"); };
  EXPECT_THAT(failureOf<VeltoError>(another),
              Optional(VeltoError::unreadable("velto_cap_change_show")));
  EXPECT_EQ(onlyBody("velto_cap_change_show"), R"({"capId":"c1","versionId":"v1"})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
  testing::expectNoStop(another);
}

TEST_F(CapsAPITest, TriesAnOperationOutAndReadsItsOutcome) {
  // An operation that fails is still a readable outcome. With ok false the call returns normally
  // and the reason is in error, so a caller must look there and not wait for an exception.
  answer("velto_cap_try", R"({"operation":"look","ok":false,"error":{"message":"No city"}})");
  // With std::nullopt for the version, versionId is left out of the body.
  const auto failed = api.tryOut("c1", std::nullopt, "look", JSONValue::Object{{"city", "Oslo"}});
  EXPECT_EQ(lastBody("velto_cap_try"),
            R"({"capId":"c1","input":{"city":"Oslo"},"operation":"look"})");
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(failed.error->message, "No city");

  answer("velto_cap_try", R"({"operation":"look","ok":true,"result":[1]})");
  (void)api.tryOut("c1", "v1", "look", {});
  // An empty input is still sent, as {}, whereas versionId appears because a version was given
  // this time.
  EXPECT_EQ(lastBody("velto_cap_try"),
            R"({"capId":"c1","input":{},"operation":"look","versionId":"v1"})");

  // ok by itself isn't enough: this answer has neither the operation nor a result, and is refused
  // as unreadable.
  answer("velto_cap_try", R"({"ok":true})");
  // The two empty braces mean different things: the first is an absent version, the second an
  // input without members.
  const auto unreadable = failureOf<VeltoError>([&] { (void)api.tryOut("c1", {}, "look", {}); });
  ASSERT_TRUE(unreadable);
  EXPECT_EQ(unreadable->code, VeltoError::Code::unreadable);
}

TEST_F(CapsAPITest, AppliesAndDiscardsAVersion) {
  answer("velto_cap_change_apply", R"({"applied":true})");
  // A null answer to a discard is valid and is passed on as a JSON null.
  answer("velto_cap_change_discard", R"(null)");
  // The version comes first and the cap second, the reverse of tryOut. Both are text, so swapped
  // arguments would still compile; the bodies compared here would show the mistake.
  const JSONValue applied = api.useChange("v1", "c1");
  EXPECT_EQ(applied["applied"].boolValue(), true);
  EXPECT_EQ(lastBody("velto_cap_change_apply"), R"({"capId":"c1","versionId":"v1"})");
  EXPECT_TRUE(api.discardChange("v1", "c1").isNull());
  EXPECT_EQ(lastBody("velto_cap_change_discard"), R"({"capId":"c1","versionId":"v1"})");
}

TEST_F(CapsAPITest, RefusesVersionsAndOperationsBeforeSending) {
  // change, useChange and discardChange share one phrase for a missing version or cap. tryOut
  // checks its version separately and refuses an empty one as well as one of 41 characters, so ""
  // doesn't mean no version there; std::nullopt does.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"standing of 41", [&] { (void)api.standing(repeated("c", 41)); },
       "a cap is named by its id"},
      {"review without version", [&] { (void)api.change("", "c1"); }, "a change to a cap"},
      {"use without cap", [&] { (void)api.useChange("v1", ""); }, "a change to a cap"},
      {"discard without version", [&] { (void)api.discardChange("", "c1"); },
       "a change to a cap"},
      {"try version of 41", [&] { (void)api.tryOut("c1", repeated("v", 41), "op", {}); },
       "a change is named by its version"},
      {"try empty version", [&] { (void)api.tryOut("c1", "", "op", {}); },
       "a change is named by its version"},
      {"operation of 41", [&] { (void)api.tryOut("c1", std::nullopt, repeated("o", 41), {}); },
       "an operation of the cap"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
