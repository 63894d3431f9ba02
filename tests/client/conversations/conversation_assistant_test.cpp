/*
 * Covers the assistant settings of a conversation from both sides: reading them from an answer and
 * sending a change to them. A ConversationAssistantChange is tested for emptiness and bounds, then
 * encoded by input into the request body; the answer to it is read back as a
 * ConversationAssistant. The last tests run that path through ChatAPI, where a change is refused
 * before sending if it is empty or out of bounds, and where the saved settings are compared with
 * what was asked.
 */
#include "client/conversations/conversation_assistant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/chat_api.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::ChatAPITest;
using Device = ConversationAssistantChange::Device;

constexpr const char* kPath = "/agent/api/v1/velto_conversation_settings";

// Fills the fields directly instead of going through make, so a test can hold a change that breaks
// the rules without a violation being reported for building it.
ConversationAssistantChange change(std::optional<bool> follow, std::optional<bool> takeItOn,
                                   std::optional<std::string> words, Device device,
                                   std::optional<bool> automatic) {
  return ConversationAssistantChange{follow, takeItOn, std::move(words), std::move(device),
                                     automatic};
}

// Reading repairs what it can. A take_on without words reads as not taken on, because the two
// belong together. Words keep their outer spaces, but the device is trimmed: " d1 " gives "d1",
// three spaces give none, and the number 7 gives "7". Flags that are not real booleans read as
// false.
TEST(ConversationAssistant, ReadsTheSettings) {
  const struct {
    const char* name;
    const char* settings;
    ConversationAssistant expected;
  } cases[] = {
      {"every setting",
       R"({"followAlong":true,"handoff":"take_on","words":" Do it ","defaultDevice":" d1 ","automaticReplies":true})",
       {true, true, " Do it ", "d1", true}},
      {"take it on without words", R"({"handoff":"take_on","words":""})",
       {false, false, std::nullopt, std::nullopt, false}},
      {"a device of spaces, flags as strings",
       R"({"followAlong":"true","defaultDevice":"   ","automaticReplies":1})",
       {false, false, std::nullopt, std::nullopt, false}},
      {"a device as a number", R"({"defaultDevice":7,"handoff":"ask","words":"w"})",
       {false, false, "w", "7", false}},
  };
  ScopedContractRecorder contracts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConversationAssistant::read(JSONValue::parse(std::string(R"({"settings":)") +
                                                          c.settings + "}")),
              c.expected);
  }
  // The repaired values satisfy the rules of ConversationAssistant, so odd server data is not
  // reported as a caller's mistake.
  EXPECT_THAT(contracts.violations(), IsEmpty());
  EXPECT_THAT([] { (void)ConversationAssistant::read(JSONValue::parse(R"({"settings":[]})")); },
              Throws<VeltoError>(IsUnreadableAnswerTo("velto_conversation_settings")));
}

TEST(ConversationAssistantChange, EmptinessBoundsAndInput) {
  // Words alone change nothing, since they are sent only together with Take it on. Clearing the
  // device is a change, although it carries no id.
  EXPECT_TRUE(change({}, {}, "words only", Device::keep(), {}).isEmpty());
  EXPECT_FALSE(change({}, {}, {}, Device::clear(), {}).isEmpty());
  // Keeping the device leaves deviceId out, while clearing it sends an explicit null. The length
  // limit applies after trimming: a space, 4000 characters and a space make 4002, yet they pass,
  // whereas 4001 letters do not. Words are required and checked only for Take it on, so asking
  // simply drops them.
  const struct {
    const char* name;
    ConversationAssistantChange change;
    bool within;
    std::string input;
  } cases[] = {
      {"take it on, words trimmed", change(true, true, "  Do it\n", Device::choose("d1"), false),
       true,
       R"({"automaticReplies":false,"conversationId":"c1","deviceId":"d1","follow":true,"instructions":"Do it","mode":"take_on"})"},
      {"ask sends no words", change({}, false, "ignored", Device::keep(), {}), true,
       R"({"conversationId":"c1","mode":"ask"})"},
      {"clear the device", change({}, {}, {}, Device::clear(), {}), true,
       R"({"conversationId":"c1","deviceId":null})"},
      {"4000 characters once trimmed", change({}, true, " " + std::string(4000, 'w') + " ",
                                              Device::keep(), {}),
       true, R"({"conversationId":"c1","instructions":")" + std::string(4000, 'w') +
                 R"(","mode":"take_on"})"},
      {"4001 characters", change({}, true, std::string(4001, 'w'), Device::keep(), {}), false, ""},
      {"words of spaces", change({}, true, "   ", Device::keep(), {}), false, ""},
      {"no words", change({}, true, {}, Device::keep(), {}), false, ""},
      {"an empty device", change({}, {}, {}, Device::choose(""), {}), false, ""},
      {"a device of 201 characters", change({}, {}, {}, Device::choose(std::string(201, 'd')), {}),
       false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.change.isWithinBounds(), c.within);
    // Changes out of bounds have no expected body, so they are not encoded.
    if (c.within) {
      EXPECT_EQ(c.change.input("c1").encoded(), c.input);
    }
  }
}

// make reports each broken rule but still returns the change as given, with the single space
// neither trimmed nor removed. One call breaks two rules here, which gives two messages.
TEST(ConversationAssistantChange, MakeReportsBrokenRulesAndKeepsTheFields) {
  ScopedContractRecorder contracts;
  const auto made = ConversationAssistantChange::make({}, true, " ", Device::choose(""), {});
  EXPECT_EQ(made.words, " ");
  std::vector<std::string> messages;
  for (const auto& v : contracts.violations()) messages.push_back(v.message());
  EXPECT_THAT(messages, ElementsAre("Take it on needs the person's words, up to 4000 characters",
                                    "a machine is named by its device id"));
  (void)ConversationAssistant::make(false, true, std::nullopt, std::nullopt, false);
  EXPECT_EQ(contracts.violations().back().message(), "Take it on comes with the person's words");
}

TEST_F(ChatAPITest, AssistantHereReadsAndChangesTheSettings) {
  server.on("POST", kPath, Reply::json(R"({"settings":{"followAlong":true,"automaticReplies":true}})"));
  EXPECT_TRUE(api.assistantHere("c1").followAlong);
  EXPECT_EQ(server.lastRequest().body, R"({"conversationId":"c1"})");

  // Automatic replies were asked for and the answer has them on, so the settings are returned. The
  // body carries only the fields that were set.
  const ConversationAssistant after =
      api.setAssistantHere("c1", change(true, {}, {}, Device::keep(), true));
  EXPECT_TRUE(after.automaticReplies);
  EXPECT_EQ(server.lastRequest().body,
            R"({"automaticReplies":true,"conversationId":"c1","follow":true})");

  // Not asking about automatic replies never conflicts.
  server.on("POST", kPath, Reply::json(R"({"settings":{}})"));
  EXPECT_FALSE(api.setAssistantHere("c1", change(true, {}, {}, Device::keep(), {})).automaticReplies);
  // The same empty settings now conflict: true was asked for, but a missing flag reads as false.
  // The check keeps a caller from believing the choice was saved.
  EXPECT_THAT([&] { (void)api.setAssistantHere("c1", change({}, {}, {}, Device::keep(), true)); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::conflict,
                  "Automatic answers were not saved as you chose. Try again.")));
}

// A conversation id may not be empty, contain a space or reach 211 characters. The two refused
// changes share one message: the first has only words and so changes nothing, the second takes it
// on with blank words.
TEST_F(ChatAPITest, AssistantHereRefusesBrokenArgumentsBeforeSending) {
  EXPECT_THROW((void)api.assistantHere("c 1"), UnexpectedFailure);
  EXPECT_THROW((void)api.assistantHere(""), UnexpectedFailure);
  EXPECT_THROW((void)api.assistantHere(std::string(211, 'c')), UnexpectedFailure);
  EXPECT_THROW((void)api.setAssistantHere("c1", change({}, {}, "words", Device::keep(), {})),
               UnexpectedFailure);
  EXPECT_THROW((void)api.setAssistantHere("c1", change({}, true, "  ", Device::keep(), {})),
               UnexpectedFailure);
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_THAT(violationMessages(),
              ElementsAre("a conversation is named by its id", "a conversation is named by its id",
                          "a conversation is named by its id",
                          "a change changes something, and Take it on carries words",
                          "a change changes something, and Take it on carries words"));
}

}  // namespace
}  // namespace velto
