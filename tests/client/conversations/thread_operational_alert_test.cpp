/*
 * Exercises reading an operational alert out of a thread's content blocks, the label and activity
 * the alert derives from its state, and its stored form. JSON text goes through `testing::blocks`
 * into `ThreadOperationalAlert::read`, which gives an optional: good input is asserted before its
 * fields are looked at, bad input must give none. The label and stored-form tests build alerts
 * directly, so they can hold states the reader refuses.
 */
#include "client/conversations/thread_operational_alert.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

std::optional<ThreadOperationalAlert> readJSON(const std::string& json) {
  return ThreadOperationalAlert::read(testing::blocks(json));
}

// Both arguments are pasted in as raw JSON, so a text subject must bring its own quotes, as in
// `R"("s")"`.
std::string failure(const std::string& subject, const std::string& alert) {
  return R"({"type":"staff_item","kind":"failure","subject":)" + subject + R"(,"alert":)" + alert +
         "}";
}

TEST(ThreadOperationalAlert, ReadsTheFirstFailureBlock) {
  ScopedContractRecorder contracts;
  // The text block in front has to be passed over. Outer spaces go from subject and state, so "
  // delayed " still matches a known state, while the double space inside "Nightly  sync" stays.
  const auto alert = readJSON(R"([{"type":"text","text":"hi"},)" +
                              failure(R"("  Nightly  sync  ")", R"({"state":" delayed "})") + "]");
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->subject, "Nightly  sync");
  EXPECT_EQ(alert->state, "delayed");
  EXPECT_EQ(alert->summary, std::nullopt);
  EXPECT_EQ(alert->at, std::nullopt);
  EXPECT_TRUE(alert->active());
  EXPECT_EQ(alert->label(), "Delayed");

  // The notice carries a state that would be accepted, but its kind is not `failure`; reading it
  // by mistake would give the subject "n" instead of "Backups".
  const auto second =
      readJSON(R"([{"type":"staff_item","kind":"notice","subject":"n","alert":{"state":"done"}},)" +
               failure(R"("Backups")",
                       R"({"state":"recovered","at":"2024-05-01T10:20:30Z","summary":" ok "})") +
               "]");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->subject, "Backups");
  EXPECT_EQ(second->at, testing::at("2024-05-01T10:20:30Z"));
  EXPECT_EQ(second->summary, "ok");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ThreadOperationalAlert, GivesNoneForABadFirstFailureOrNoFailure) {
  // Placed after a bad failure block in the first case: the first failure decides alone, and a
  // sound one behind it is no fallback.
  const std::string good = failure(R"("s")", R"({"state":"done"})");
  struct Case {
    const char* name;
    std::string json;
  };
  const Case cases[] = {
      {"state outside the six, then a good block",
       "[" + failure(R"("s")", R"({"state":"paused"})") + "," + good + "]"},
      {"state in another case", "[" + failure(R"("s")", R"({"state":"Delayed"})") + "]"},
      {"subject of 201 characters",
       "[" + failure("\"" + std::string(201, 'x') + "\"", R"({"state":"done"})") + "]"},
      {"blank subject", "[" + failure(R"("   ")", R"({"state":"done"})") + "]"},
      {"no alert object", R"([{"type":"staff_item","kind":"failure","subject":"s"}])"},
      {"kind not text",
       R"([{"type":"staff_item","kind":1,"subject":"s","alert":{"state":"done"}}])"},
      {"empty list", "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readJSON(c.json), std::nullopt);
  }
  // A subject of 200 characters is still accepted, which together with the 201 above pins the
  // limit from both sides.
  EXPECT_TRUE(
      readJSON("[" + failure("\"" + std::string(200, 'x') + "\"", R"({"state":"done"})") + "]"));
}

TEST(ThreadOperationalAlert, UnreadableTimeLeavesTheAlert) {
  // Neither a word nor a bare number is taken as a time. The loss stays with `at`; the rest of the
  // alert is kept.
  for (const char* at : {R"("soon")", "1714558830"}) {
    SCOPED_TRACE(at);
    const auto alert = readJSON(
        "[" + failure(R"("s")", std::string(R"({"state":"snoozed","at":)") + at + "}") + "]");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->at, std::nullopt);
  }
}

TEST(ThreadOperationalAlert, LabelsAndActivity) {
  struct Case {
    const char* state;
    const char* label;
    bool active;
  };
  // "done" reads "Cleared", and so does a state outside the known ones, which also counts as
  // inactive. Just "needs_you" and "delayed" are active.
  const Case cases[] = {
      {"needs_you", "Needs you", true},    {"delayed", "Delayed", true},
      {"recovered", "Recovered", false},   {"done", "Cleared", false},
      {"dismissed", "Dismissed", false},   {"snoozed", "Snoozed", false},
      {"anything else", "Cleared", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    const ThreadOperationalAlert alert{"s", c.state, std::nullopt, std::nullopt};
    EXPECT_EQ(alert.label(), c.label);
    EXPECT_EQ(alert.active(), c.active);
  }
}

TEST(ThreadOperationalAlert, StoredForm) {
  testing::expectRoundTrip(ThreadOperationalAlert{"s", "done", std::nullopt, std::nullopt});
  testing::expectRoundTrip(
      ThreadOperationalAlert{"s", "delayed", testing::at("2024-05-01T10:20:30.123Z"), "sum"});
  // Absent optionals are left out instead of being written as null, and "state" is written before
  // "subject" although the alert is built subject first.
  EXPECT_EQ(StoredForm::encodeJSON(ThreadOperationalAlert{"s", "done", std::nullopt, std::nullopt}),
            R"({"state":"done","subject":"s"})");
  // Decoding keeps what was stored, even a subject the reader would refuse.
  EXPECT_EQ(StoredForm::decodeJSON<ThreadOperationalAlert>(R"({"subject":"","state":"odd"})").state,
            "odd");
  testing::expectDecodingError<ThreadOperationalAlert>(R"({"subject":"s"})",
                                                       DecodingError::Kind::keyNotFound, "",
                                                       "No value associated with key \"state\".");
}

}  // namespace
}  // namespace velto
