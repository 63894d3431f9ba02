/*
 * Checks showing, cancelling and undoing what an agent's run did. The send tests compare each call
 * with the exact tool input it produces, and the answer tests swap the canned reply to see what is
 * accepted. A shown run has to be the one asked for, with letter case ignored. Broken ids,
 * cursors, reasons and keys are stopped before a request leaves.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/agents/agents_api.h"
#include "client/agents/agent_run.h"
#include "client/agents/agent_run_detail.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

constexpr const char* kFile = "VeltoClient/agents_api_runs.cpp";

using AgentRunsTest = testing::AgentsAPITest;

TEST(AgentsAPI, TellsRunIDs) {
  // The longest id tested as good has 200 characters, and one more is refused; a trailing tab
  // passes, while an inner space or a slash does not.
  EXPECT_TRUE(AgentsAPI::isRunID(std::string(200, 'r')));
  EXPECT_TRUE(AgentsAPI::isRunID("run-1\t"));
  for (const std::string& id : {std::string(), std::string(201, 'r'), std::string("a b"), std::string("a/b")}) {
    // Only the start of the id is printed, which keeps the 201 character case short in a failure
    // message.
    EXPECT_FALSE(AgentsAPI::isRunID(id)) << id.substr(0, 20);
  }
}

TEST_F(AgentRunsTest, SendsEachRunInput) {
  // The answer spells the id "RUN-1" while the calls ask for "Run-1" and "run-1"; all of them
  // read, and each sends the id as the caller wrote it.
  answer("velto_run_show", R"({"run":{"id":"RUN-1"}})");
  answer("velto_run_cancel", R"({"cycle":{"cycleId":"run-1","state":"cancelled"}})");
  answer("velto_effect_undo", R"({"reversed":true})");
  const std::string cursor500(500, 'c');
  // Expected bodies list their keys in alphabetical order. A missing reason leaves `why` out, but
  // a reason of one space is sent as it is.
  const testing::SendCase cases[] = {
      {"show", [&] { (void)api.run("Run-1"); }, "velto_run_show", R"({"runId":"Run-1"})"},
      {"show a page of effects", [&] { (void)api.run("run-1", cursor500); }, "velto_run_show",
       R"({"effectsCursor":")" + cursor500 + R"(","runId":"run-1"})"},
      {"live", [&] { (void)api.liveRun("run-1"); }, "velto_run_show", R"({"liveOnly":true,"runId":"run-1"})"},
      {"cancel", [&] { (void)api.cancel("run-1", std::nullopt, "k"); }, "velto_run_cancel",
       R"({"idempotencyKey":"k","runId":"run-1"})"},
      {"cancel why", [&] { (void)api.cancel("run-1", " ", "k"); }, "velto_run_cancel",
       R"({"idempotencyKey":"k","runId":"run-1","why":" "})"},
      {"undo", [&] { (void)api.undo("d9"); }, "velto_effect_undo", R"({"effectId":"d9"})"},
  };
  expectSends(cases);
  EXPECT_EQ(api.cancel("run-1", std::nullopt, "k")->state, "cancelled");
  EXPECT_EQ(api.undo("d9"), (AgentUndo{true, std::nullopt}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AgentRunsTest, ReadsTheDetailOfTheRunAskedFor) {
  // This answer carries the id as `cycleId` inside `cycle`, a second form that is read besides
  // `run.id`.
  answer("velto_run_show", R"({"run":{"cycle":{"cycleId":"run-1"}},"effects":[{"id":"e1","undoable":true}],
                               "effectsCursor":")" + std::string(501, 'c') + R"("})");
  const AgentRunDetail detail = api.run("RUN-1");
  EXPECT_EQ(detail.run.id, "run-1");
  EXPECT_EQ(detail.effects.size(), 1u);
  // A cursor the next call would refuse is not kept: the effects end here.
  EXPECT_EQ(detail.effectsCursor, std::nullopt);

  // A well formed answer about another run counts as unreadable, for the full and the live call
  // alike.
  answer("velto_run_show", R"({"run":{"id":"run-2"}})");
  EXPECT_THAT([&] { (void)api.run("run-1"); }, testing::throwsUnreadable("velto_run_show"));
  EXPECT_THAT([&] { (void)api.liveRun("run-1"); }, testing::throwsUnreadable("velto_run_show"));
  // The id matches here, so what fails is `effects` being an object instead of a list.
  answer("velto_run_show", R"({"run":{"id":"run-1"},"effects":{}})");
  EXPECT_THAT([&] { (void)api.run("run-1"); }, testing::throwsUnreadable("velto_run_show"));
}

TEST_F(AgentRunsTest, CancelAndUndoReadTheirAnswers) {
  // A stop that reports no cycle is still a success: a missing `cycle` and a null one both give no
  // value.
  answer("velto_run_cancel", R"({"ok":true})");
  EXPECT_EQ(api.cancel("run-1", std::nullopt, "k"), std::nullopt);
  answer("velto_run_cancel", R"({"cycle":null})");
  EXPECT_EQ(api.cancel("run-1", std::nullopt, "k"), std::nullopt);
  // A note does not replace `reversed`; without that member the answer does not read.
  answer("velto_effect_undo", R"({"note":"Too late"})");
  EXPECT_THAT([&] { (void)api.undo("d9"); }, testing::throwsUnreadable("velto_effect_undo"));
  core.clearRequests();
  // An effect id that is empty, spaced or 201 characters long fails as an unreadable
  // velto_run_show answer, although undo itself uses velto_effect_undo. The requests were cleared
  // just before, so the zero below covers these calls alone.
  for (const std::string& id : {std::string(), std::string("d 9"), std::string(201, 'd')}) {
    EXPECT_THAT([&] { (void)api.undo(id); }, testing::throwsUnreadable("velto_run_show"));
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(AgentRunsTest, RefusesBrokenRunArgumentsWithoutSending) {
  // Each call has one broken argument beside good ones; "r" is a valid id, so the last cases can
  // fail only on the reason or the key. An empty cursor is refused, unlike a cursor left out.
  const testing::RefusedCase cases[] = {
      {"show a spaced id", [&] { (void)api.run("run 1"); }, "a run is named by its id"},
      {"an empty cursor", [&] { (void)api.run("run-1", ""); }, "a cursor the server gave"},
      {"a cursor of 501", [&] { (void)api.run("run-1", std::string(501, 'c')); }, "a cursor the server gave"},
      {"live with a slash", [&] { (void)api.liveRun("a/b"); }, "a run is named by its id"},
      {"cancel nothing", [&] { (void)api.cancel("", std::nullopt, "k"); }, "a run is named by its id"},
      {"a reason of 2001", [&] { (void)api.cancel("r", std::string(2001, 'w'), "k"); },
       "a reason of at most 2000 characters"},
      {"no key", [&] { (void)api.cancel("r", std::nullopt, ""); }, "a stop's key"},
      {"a key of 201", [&] { (void)api.cancel("r", std::nullopt, std::string(201, 'k')); }, "a stop's key"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
