/*
 * Tests publishing a cap, from the offer of a name and orgs, through the request, to the outcome
 * the server reports. Offers and requests are values checked on their own; the CapsAPITest cases
 * then set an answer, call the api, and look at the body sent and the value or failure that comes
 * back. A request that breaks a rule can still be built, but it records a contract violation and
 * is marked unsound, and publish then refuses it before anything is sent.
 */
#include "client/caps/cap_publish.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/caps/caps_api.h"
#include "client/core/clock.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/caps/caps_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::CapsAPITest;
using testing::failureOf;
using testing::repeated;

// The file that recorded violations must name: the source holding the checks, not this test.
constexpr const char* kFile = "VeltoClient/cap_publish.cpp";

TEST(CapPublishOffer, TellsANameFromAnythingElse) {
  // The longest length is inclusive: 41 letters fail at 40 and pass at 41. A lone hyphen counts as
  // a name, while a capital, an underscore, a space, an accented letter or an empty text doesn't.
  const struct {
    std::string text;
    std::int64_t most;
    bool name;
  } cases[] = {
      {"my-cap", 40, true},  {"a1", 40, true},          {"-", 40, true},
      {"My-cap", 40, false}, {"my_cap", 40, false},     {"my cap", 40, false},
      {"café", 40, false},   {"", 40, false},           {repeated("a", 41), 40, false},
      {repeated("a", 41), 41, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CapPublishOffer::isName(c.text, c.most), c.name);
  }
  // A longest length of 0 is a mistake by the caller and not just a bad name, so the answer is
  // false and a violation is recorded too. The recorder has to exist before the call to collect
  // it.
  ScopedContractRecorder contracts;
  EXPECT_FALSE(CapPublishOffer::isName("a", 0));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a longest name", kFile)));
}

TEST(CapPublishOffer, ReadsItsOrgsOnce) {
  // The five orgs leave two. The second o1 loses to the first, and the two entries without an id
  // are dropped. The number 2 is read as the text "2". The text "true" doesn't make an admin, the
  // JSON value true does, and a missing name becomes "Your org".
  const auto offer = CapPublishOffer::read(JSONValue::parse(R"({"name":" notes ","directory":"d",
      "orgs":[{"id":"o1","admin":"true"},{"id":"o1","name":"Again"},{"name":"no id"},{},
              {"id":2,"name":"Acme","publicName":"acme","admin":true}]})"));
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->name, "notes");
  EXPECT_THAT(offer->orgs,
              ElementsAre(CapPublishOffer::Org{"o1", "Your org", std::nullopt, false},
                          CapPublishOffer::Org{"2", "Acme", "acme", true}));
  // An offer needs a name that isn't blank and at least one org left once those without an id are
  // gone. These rows each lack one or the other, and nothing is read.
  for (const char* json : {R"({"name":"n"})", R"({"name":"n","orgs":[]})",
                           R"({"name":"n","orgs":[{"name":"x"}]})",
                           R"({"name":"  ","orgs":[{"id":"o"}]})", R"({"orgs":[{"id":"o"}]})"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(CapPublishOffer::read(JSONValue::parse(json)), std::nullopt);
  }
}

TEST(CapPublishRequest, MakesTagsFromTypedText) {
  // Text is split at commas, and each piece is trimmed and lowercased before blanks and repeats
  // are dropped. That is why "Tea" and "tea " become a single tag.
  EXPECT_THAT(CapPublishRequest::tagsOf("Tea,tea ,  ,Coffee"), ElementsAre("tea", "coffee"));
  EXPECT_THAT(CapPublishRequest::tagsOf("a,b,c,d,e,f,g,h,i,j,k,l"),
              ElementsAre("a", "b", "c", "d", "e", "f", "g", "h", "i", "j"));
  // The piece of 41 letters is dropped, not cut, and takes none of the ten places: of the eleven
  // letters after it, a to j are still kept.
  EXPECT_THAT(CapPublishRequest::tagsOf(repeated("x", 41) + ",a,b,c,d,e,f,g,h,i,j,k"),
              ElementsAre("a", "b", "c", "d", "e", "f", "g", "h", "i", "j"));
  // Newlines at either end of a piece go too.
  EXPECT_THAT(CapPublishRequest::tagsOf("\r\nTea\n,\tÉCOLE "), ElementsAre("tea", "école"));
}

TEST(CapPublishRequest, IsSoundOnlyWhenItKeepsItsRules) {
  // One recorder covers the sound request and the four unsound ones. As exactly four violations
  // are expected at the end, the sound request must have recorded none.
  ScopedContractRecorder contracts;
  EXPECT_TRUE(CapPublishRequest("c", "notes", "o", "acme", false, {"tea"}).sound);
  // Each request records its violation while it is being constructed. Filling the table therefore
  // leaves the violations in row order, which the last loop relies on when it pairs them by index.
  const struct {
    const char* name;
    CapPublishRequest request;
    const char* phrase;
  } cases[] = {
      {"no org", CapPublishRequest("c", "notes", "", std::nullopt, false, {}),
       "a cap, an address name and an org"},
      {"an upper-case name", CapPublishRequest("c", "Notes", "o", std::nullopt, false, {}),
       "a cap, an address name and an org"},
      {"a public name of 33",
       CapPublishRequest("c", "n", "o", repeated("a", 33), false, {}),
       "a public name of lowercase letters, digits and hyphens"},
      {"eleven tags",
       CapPublishRequest("c", "n", "o", std::nullopt, false,
                         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}),
       "at most ten tags"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.request.sound);
  }
  const auto violations = contracts.violations();
  // Stops the test when the count is off, because the loop below indexes four entries.
  ASSERT_EQ(violations.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_THAT(violations[i],
                IsViolation(ContractKind::precondition, cases[i].phrase, kFile));
  }
}

TEST_F(CapsAPITest, PublishesAndReadsEachOutcome) {
  const CapPublishRequest full("c1", "notes", "o1", "acme", true, {"tea", "coffee"});
  answer("velto_cap_publish", R"({"status":"published","url":"https://v.app/@acme/notes"})");
  EXPECT_EQ(api.publish(full),
            CapPublished{CapPublished::Published{"https://v.app/@acme/notes"}});
  // The body is compared as text, with its keys in alphabetical order. The org is sent as under
  // and the fifth argument as askWrites, while publish and hold are true without the request
  // saying so.
  EXPECT_EQ(lastBody("velto_cap_publish"),
            R"({"askWrites":true,"capId":"c1","hold":true,"name":"notes","publicName":"acme",)"
            R"("publish":true,"tags":["tea","coffee"],"under":"o1"})");

  // With no public name and no tags, both keys are left out of the body; they aren't sent as null
  // or as an empty list.
  const CapPublishRequest bare("c1", "notes", "o1", std::nullopt, false, {});
  // A published answer remains a success when its url is missing or may not be opened. Just the
  // link is left empty.
  const struct {
    const char* json;
    CapPublished outcome;
  } cases[] = {
      {R"({"status":"published"})", CapPublished{CapPublished::Published{}}},
      {R"({"status":"published","url":"javascript:void"})",
       CapPublished{CapPublished::Published{}}},
      {R"({"status":"proposed"})", CapPublished{CapPublished::Proposed{}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    answer("velto_cap_publish", c.json);
    EXPECT_EQ(api.publish(bare), c.outcome);
    EXPECT_EQ(lastBody("velto_cap_publish"),
              R"({"askWrites":false,"capId":"c1","hold":true,"name":"notes","publish":true,"under":"o1"})");
  }
}

TEST_F(CapsAPITest, ReadsAHeldPublishingOnlyWhenItsUndoFits) {
  // Passing a clock that stands still keeps the result independent of the real time. Measured from
  // it, the accepted answer takes effect 60 seconds ahead.
  const auto clock = std::make_shared<ManualClock>();  // 2024-01-01T00:00:00Z
  const CapPublishRequest request("c1", "notes", "o1", std::nullopt, false, {});
  answer("velto_cap_publish",
         R"({"status":"held","effectiveAt":"2024-01-01T00:01:00Z",
             "undo":{"tool":"velto_cap_publish","input":{"capId":"c1","undo":true}}})");
  const auto held = api.publish(request, clock.get());
  ASSERT_TRUE(std::holds_alternative<HeldAllow>(held.value));
  EXPECT_EQ(std::get<HeldAllow>(held.value).undoTool.rawValue, "velto_cap_publish");

  // Of the held answers, the first would undo another cap, the second names another tool, and the
  // third takes effect 121 seconds ahead. The others have no status that is known: it is matched
  // by exact case, so "Published" isn't "published", and a number isn't accepted.
  for (const char* json : {
           R"({"status":"held","effectiveAt":"2024-01-01T00:01:00Z",
               "undo":{"tool":"velto_cap_publish","input":{"capId":"c2"}}})",
           R"({"status":"held","effectiveAt":"2024-01-01T00:01:00Z",
               "undo":{"tool":"velto_revoke","input":{"capId":"c1"}}})",
           R"({"status":"held","effectiveAt":"2024-01-01T00:02:01Z",
               "undo":{"tool":"velto_cap_publish","input":{"capId":"c1"}}})",
           R"({"status":"Published"})", R"({"status":1})", R"({})"}) {
    SCOPED_TRACE(json);
    answer("velto_cap_publish", json);
    const auto error = failureOf<VeltoError>([&] { (void)api.publish(request, clock.get()); });
    ASSERT_TRUE(error);
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unreadable,
                                     VeltoError::unreadable("velto_cap_publish").message));
  }
  // An unreadable answer is the server's doing, so it ends in a VeltoError and records no
  // violation. Violations are kept for bad arguments from the caller.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(CapsAPITest, RefusesAnUnsoundRequestAndUndoesAPublishing) {
  // Building this request already records the first of the four violations expected below. publish
  // adds the second on finding it unsound, and the two undoPublish calls add one each.
  const CapPublishRequest unsound("c1", "Notes", "o1", std::nullopt, false, {});
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.publish(unsound); }));
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { api.undoPublish(""); }));
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { api.undoPublish(repeated("c", 41)); }));
  EXPECT_EQ(core.requestCount(), 0u);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a cap, an address name and an org", kFile),
                          IsViolation(ContractKind::precondition,
                                      "a cap, an address and tags as they may be", kFile),
                          IsViolation(ContractKind::precondition, "a cap is named by its id",
                                      kFile),
                          IsViolation(ContractKind::precondition, "a cap is named by its id",
                                      kFile)));

  // The undo goes through the same tool as the publishing, told apart by undo being true, and
  // needs no name or org. An empty object as the answer counts as success.
  answer("velto_cap_publish", "{}");
  api.undoPublish("c1");
  EXPECT_EQ(lastBody("velto_cap_publish"), R"({"capId":"c1","publish":true,"undo":true})");
}

TEST_F(CapsAPITest, AnUndoTheServerSaysFailedIsAFailure) {
  using Code = VeltoError::Code;
  // When ok is false, the error's code picks the kind of failure, and upstream is used when there
  // is none. The server's message is cut at its first newline, so "since noon" is lost, and a
  // stock text fills in for a missing message.
  const struct {
    const char* answer;
    Code code;
    const char* message;
  } cases[] = {
      {R"({"ok":false,"error":{"code":"conflict","message":"Already live.\nsince noon"}})",
       Code::conflict, "Already live."},
      {R"({"ok":false})", Code::upstream, "A service Velto relies on didn't answer. Try again."},
      {R"({"ok":false,"error":{"code":"not_found"}})", Code::notFound, "Velto doesn't have that."},
      // The server's own refusal of the undo never reads as the person's session ending.
      {R"({"ok":false,"error":{"code":"unauthorized","message":"Not yours"}})", Code::upstream,
       "Not yours"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    answer("velto_cap_publish", c.answer);
    const auto failure = failureOf<VeltoError>([&] { api.undoPublish("c1"); });
    ASSERT_TRUE(failure);
    EXPECT_THAT(*failure, IsVeltoError(c.code, c.message));
  }
  // Failure takes the JSON value false under ok. The text "false", an array and null don't carry
  // it and pass as success. There is no return value to check: an exception would fail the test.
  for (const char* success : {R"({"ok":true})", R"({"ok":"false"})", "[]", "null"}) {
    SCOPED_TRACE(success);
    answer("velto_cap_publish", success);
    api.undoPublish("c1");
  }
}

}  // namespace
}  // namespace velto
