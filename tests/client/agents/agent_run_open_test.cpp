/*
 * Checks how a run offers a way to open it: by a thread link into another app, or by a
 * conversation and message id in this one. AgentRunOpen::read takes one object and keeps only the
 * members that belong to a usable way, and readRun gathers them from two members of a run. The
 * helpers build the link and wrap JSON objects for read.
 */
#include "client/agents/agent_run_open.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

constexpr const char* kThread = "0f8fad5b-d9cb-469f-a165-70867728950e";
// Upper case here, unlike the thread and message ids, so the tests can see that ids come out in
// lower case.
constexpr const char* kConversation = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";
constexpr const char* kMessage = "16fd2706-8baf-433b-82eb-8c7fada847da";

std::string link(const std::string& rest = kThread) { return "codex://threads/" + rest; }

std::optional<AgentRunOpen> openOf(JSONValue::Object object) {
  return AgentRunOpen::read(JSONValue(std::move(object)));
}

TEST(AgentRunOpen, OpensInCodexWithAThreadLink) {
  ScopedContractRecorder contracts;
  // Blanks around the link and the machine are trimmed and the device id is lower-cased. The null
  // messageId leaves the conversation id without its partner, so that is dropped while the link
  // still works.
  const auto open = openOf({{"url", "  " + link() + " "}, {"machine", " Studio "},
                            {"deviceId", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
                            {"conversationId", kConversation}, {"messageId", nullptr}});
  ASSERT_TRUE(open.has_value());
  EXPECT_EQ(open->words, "Open in ChatGPT");
  EXPECT_TRUE(open->inApp());
  EXPECT_EQ(open->url, link());
  EXPECT_EQ(open->machine, "Studio");
  EXPECT_EQ(open->deviceID, "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(open->conversationID, std::nullopt);  // a lone id is dropped
  EXPECT_EQ(open->messageID, std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AgentRunOpen, OpensInTheAppWithBothIDs) {
  // Machine and device belong to the link. With no link they are dropped, even though both are
  // valid here.
  const auto open = openOf({{"conversationId", kConversation}, {"messageId", kMessage},
                            {"machine", "Studio"}, {"deviceId", kThread}});
  ASSERT_TRUE(open.has_value());
  EXPECT_EQ(open->words, "Open");
  EXPECT_FALSE(open->inApp());
  EXPECT_EQ(open->conversationID, "7c9e6679-7425-40de-944b-e07fc1f90ae7");
  EXPECT_EQ(open->messageID, kMessage);
  EXPECT_EQ(open->machine, std::nullopt);
  EXPECT_EQ(open->deviceID, std::nullopt);
}

TEST(AgentRunOpen, GivesNoneWithoutAWayToOpen) {
  const struct {
    const char* name;
    JSONValue value;
  } cases[] = {
      {"only a conversation", JSONValue::Object{{"conversationId", kConversation}}},
      {"text after the uuid", JSONValue::Object{{"url", link(std::string(kThread) + "/x")}}},
      {"121 characters", JSONValue::Object{{"url", link(std::string(kThread) +
                                                        std::string(121 - 52, '0'))}}},
      {"another app", JSONValue::Object{{"url", "https://chatgpt.com/c/" + std::string(kThread)}}},
      {"id with a space inside",
       JSONValue::Object{{"conversationId", "7c9e6679 7425-40de-944b-e07fc1f90ae7"},
                         {"messageId", kMessage}}},
      {"not an object", JSONValue("codex://threads/" + std::string(kThread))},
      {"empty object", JSONValue::Object{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AgentRunOpen::read(c.value), std::nullopt);
  }
  EXPECT_EQ(AgentRunOpen::read(std::nullopt), std::nullopt);
}

TEST(AgentRunOpen, ReadsARunsOpenInAppAndLiveEntry) {
  // The link and machine come from openInApp and the ids from liveEntry. The run's own "url" must
  // not be used, or it would replace the valid link.
  const JSONValue run = JSONValue::parse(
      R"({"id":"r","openInApp":{"url":"codex://threads/0f8fad5b-d9cb-469f-a165-70867728950e",
          "machine":"Studio"},"liveEntry":{"conversationId":"7c9e6679-7425-40de-944b-e07fc1f90ae7",
          "messageId":"16fd2706-8baf-433b-82eb-8c7fada847da"},"url":"ignored"})");
  const auto open = AgentRunOpen::readRun(run);
  ASSERT_TRUE(open.has_value());
  EXPECT_EQ(open->url, link());
  EXPECT_EQ(open->machine, "Studio");
  EXPECT_EQ(open->messageID, kMessage);
  EXPECT_EQ(AgentRunOpen::readRun(JSONValue::parse(R"({"id":"r"})")), std::nullopt);
  EXPECT_EQ(AgentRunOpen::readRun(std::nullopt), std::nullopt);
}

TEST(AgentRunOpen, MachineOfEightyCharactersStays) {
  const auto of = [&](std::size_t length) {
    // The link is valid in both calls, so there is a result to take the machine from. A name of 81
    // characters is dropped whole, not cut to 80, and the link survives it.
    return openOf({{"url", link()}, {"machine", std::string(length, 'm')}})->machine;
  };
  EXPECT_EQ(of(80), std::string(80, 'm'));
  EXPECT_EQ(of(81), std::nullopt);
}

}  // namespace
}  // namespace velto
