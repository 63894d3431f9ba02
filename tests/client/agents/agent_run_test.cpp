/*
 * Feeds JSON text to AgentRun::read and checks both the members it fills and the questions a run
 * answers about itself. Only a missing or empty id makes the whole read fail; other members that
 * do not read are left empty. Several members have more than one source key, so many cases pin
 * which key wins and whether a bad first key lets the next one count. The state and closedReason
 * read from the JSON then decide whether a run is live, open or waiting for a machine.
 */
#include "client/agents/agent_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {
namespace {

using namespace std::chrono_literals;
using ::testing::Optional;

std::optional<AgentRun> runOf(const char* json) { return AgentRun::read(JSONValue::parse(json)); }

// Adds an offset to midnight UTC of 1 March 2026, so march1(10h) equals "2026-03-01T10:00:00Z".
Date march1(std::chrono::seconds sinceMidnight) {
  return Date(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1}) + sinceMidnight;
}

TEST(AgentRun, ReadsEveryMemberOfAFullRun) {
  const auto run = runOf(R"({
    "cycleId": "c-1", "seq": 12, "state": "running", "reportOutcome": "  Sorted 4 mails \n",
    "agent": {"address": "@scout"}, "device": {"machineName": "Studio", "deviceId": "D-1"},
    "startedAt": "2026-03-01T10:00:00Z", "settledAt": "2026-03-01T10:05:00.5Z",
    "createdAt": "2026-03-01T09:59:00Z", "trigger": "schedule",
    "profileUsed": {"lead": " codex gpt-5 high ", "profileId": "p-1", "modelResolved": " gpt-5 "},
    "waitFacts": {"machine": "Studio"}, "leaseUntil": "2026-03-01T10:10:00Z",
    "leaseLapsed": true, "epoch": 3, "executionRef": {"id": "x-9"},
    "covered": {"total": 5, "disposed": 2},
    "openInApp": {"url": "codex://threads/0F8FAD5B-D9CB-469F-A165-70867728950E"}})");
  // Stops the test here when nothing was read, since the lines below dereference the optional.
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->id, "c-1");
  EXPECT_EQ(run->seq, 12);
  EXPECT_EQ(run->state, "running");
  EXPECT_EQ(run->closedReason, std::nullopt);
  // The text comes from "reportOutcome", with the spaces and the newline around it trimmed.
  EXPECT_EQ(run->summary, "Sorted 4 mails");
  EXPECT_EQ(run->agent, "@scout");
  EXPECT_EQ(run->machine, "Studio");
  EXPECT_EQ(run->deviceID, "D-1");
  EXPECT_EQ(run->startedAt, march1(10h));
  // The fraction in "10:05:00.5Z" must survive, hence the extra 500ms.
  EXPECT_EQ(run->endedAt, march1(10h + 5min) + 500ms);
  EXPECT_EQ(run->frozenAt, std::nullopt);
  EXPECT_EQ(run->createdAt, march1(9h + 59min));
  EXPECT_EQ(run->trigger, "schedule");
  // The lead text is trimmed and wins over the profileId "p-1" sent beside it.
  EXPECT_EQ(run->lead, "codex gpt-5 high");
  EXPECT_EQ(run->model, "gpt-5");
  EXPECT_EQ(run->waitFacts, JSONValue::parse(R"({"machine":"Studio"})"));
  EXPECT_EQ(run->leaseUntil, march1(10h + 10min));
  EXPECT_TRUE(run->leaseLapsed);
  EXPECT_EQ(run->epoch, 3);
  EXPECT_EQ(run->executionRef, "x-9");
  // The nested "covered" object is spread over two fields: total 5 goes here and disposed 2 goes
  // to coveredDone.
  EXPECT_EQ(run->covered, 5);
  EXPECT_EQ(run->coveredDone, 2);
  ASSERT_TRUE(run->open.has_value());
  EXPECT_EQ(run->open->url, "codex://threads/0F8FAD5B-D9CB-469F-A165-70867728950E");
}

// The first key that holds a string decides. A numeric cycleId is passed over and "id" gives
// "r-1", but an empty cycleId ends the search, so a good "id" after it does not help.
TEST(AgentRun, NeedsANonEmptyIDFromTheFirstStringKey) {
  EXPECT_THAT(runOf(R"({"cycleId": 7, "id": "r-1"})"),
              Optional(::testing::Field(&AgentRun::id, "r-1")));
  EXPECT_EQ(runOf(R"({"runId": ""})"), std::nullopt);
  EXPECT_EQ(runOf(R"({"cycleId": "", "id": "r-1"})"), std::nullopt);
  EXPECT_EQ(runOf(R"({"seq": 1})"), std::nullopt);
  EXPECT_EQ(runOf(R"(["r-1"])"), std::nullopt);
}

// A missing state is filled from "status", and a closing status also gives the closedReason. The
// match is case-sensitive, so "Failed" becomes the state but no reason. A closedReason that was
// sent wins over the status, even when it is empty.
TEST(AgentRun, ClosedReasonComesFromStatusOnly) {
  const struct {
    const char* json;
    std::optional<std::string> state;
    std::optional<std::string> closedReason;
  } cases[] = {
      {R"({"id":"r","status":"failed"})", "failed", "failed"},
      {R"({"id":"r","state":"running","status":"cancelled"})", "running", "cancelled"},
      {R"({"id":"r","state":"completed"})", "completed", std::nullopt},
      {R"({"id":"r","status":"Failed"})", "Failed", std::nullopt},
      {R"({"id":"r","status":"failed","closedReason":""})", "failed", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto run = runOf(c.json);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->state, c.state);
    EXPECT_EQ(run->closedReason, c.closedReason);
  }
}

// A blank first choice still blocks the second: "reportOutcome" of two spaces hides "Has words",
// and a blank lead hides "p-1". An empty waitFacts object counts as none, and the string "true"
// does not set leaseLapsed.
TEST(AgentRun, LeavesOutMembersThatDoNotRead) {
  const auto run = runOf(R"({"id": "r", "reportOutcome": "  ", "summary": "Has words",
    "frozenAt": "yesterday", "startedAt": "2026-03-01T10:00:00Z", "waitFacts": {},
    "leaseLapsed": "true", "executionRef": {"id": 9}, "agent": 5,
    "profileUsed": {"lead": " ", "profileId": "p-1"}})");
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->summary, std::nullopt);
  // This date is well formed, yet it is expected to be empty when the frozenAt beside it does not
  // parse.
  EXPECT_EQ(run->startedAt, std::nullopt);
  EXPECT_EQ(run->frozenAt, std::nullopt);
  EXPECT_EQ(run->waitFacts, std::nullopt);
  EXPECT_FALSE(run->leaseLapsed);
  EXPECT_EQ(run->executionRef, std::nullopt);
  EXPECT_EQ(run->agent, std::nullopt);
  EXPECT_EQ(run->lead, std::nullopt);
  EXPECT_EQ(run->open, std::nullopt);

  // The second choices count once the first keys are absent, and executionRef may be a bare string
  // instead of an object with an id.
  EXPECT_THAT(runOf(R"({"id":"r","summary":" Done ","executionRef":"x-1","profileUsed":{"profileId":" p-1 "}})"),
              Optional(::testing::AllOf(::testing::Field(&AgentRun::summary, "Done"),
                                        ::testing::Field(&AgentRun::executionRef, "x-1"),
                                        ::testing::Field(&AgentRun::lead, "p-1"))));
}

// A live run is "running" with no closedReason; an open one may also be "awaiting_machine". What
// matters is that closedReason is present, not its text, so an empty one closes the run too.
TEST(AgentRun, LiveOpenAndWaitingForAMachine) {
  const struct {
    const char* json;
    bool live;
    bool open;
    bool waits;
  } cases[] = {
      {R"({"id":"r","state":"running"})", true, true, false},
      {R"({"id":"r","state":"running","closedReason":""})", false, false, false},
      {R"({"id":"r","state":"awaiting_machine"})", false, true, true},
      {R"({"id":"r","state":"awaiting_machine","status":"cancelled"})", false, false, false},
      {R"({"id":"r","status":"completed"})", false, false, false},
      // A terminal "state" gives no closedReason, and is neither live nor open all the same.
      {R"({"id":"r","state":"completed"})", false, false, false},
      {R"({"id":"r","state":"Running"})", false, false, false},
      {R"({"id":"r"})", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto run = runOf(c.json);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->isLive(), c.live);
    EXPECT_EQ(run->isOpen(), c.open);
    EXPECT_EQ(run->waitsForMachine(), c.waits);
  }
}

TEST(AgentRun, PlacementSaid) {
  // Each JSON here has an id, so the optional may be dereferenced without a check.
  EXPECT_EQ(runOf(R"({"id":"r","waitFacts":{"placement":{"said":"  On Studio \n"}}})")->placementSaid(),
            "On Studio");
  EXPECT_EQ(runOf(R"({"id":"r","waitFacts":{"placement":{"said":"  "}}})")->placementSaid(), std::nullopt);
  EXPECT_EQ(runOf(R"({"id":"r","waitFacts":{"placement":"Studio"}})")->placementSaid(), std::nullopt);
}

}  // namespace
}  // namespace velto
