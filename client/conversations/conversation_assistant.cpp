// The settings of the assistant in one conversation, a change to them, and ChatAPI's two
// operations that read and change them.
#include "client/conversations/conversation_assistant.h"

#include <string>
#include <utility>

#include "client/conversations/chat_api.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
// One tool both reads and changes: assistantHere sends just the conversation id, setAssistantHere
// adds the keys of the change.
constexpr const char* kTool = "velto_conversation_settings";
constexpr std::size_t kLongestDeviceID = 200;
constexpr std::string_view kNotSaved =
    "Automatic answers were not saved as you chose. Try again.";

// Words matter only when takeItOn is true; with false or none, any words pass. Absent words count
// as empty and fail, as do words of spaces alone, while 4000 characters with spaces around them
// pass, since the count follows trimming.
bool wordsFit(const std::optional<bool>& takeItOn, const std::optional<std::string>& words) {
  return takeItOn != true ||
         reading::hasCharacters(text::trimmed(words.value_or(std::string())), 1,
                                ConversationAssistantChange::maximumWords);
}

// The id is measured only for choose; keep and clear ignore whatever deviceID holds.
bool deviceFits(const AssistantSettingsChange::Device& device) {
  return device.kind != AssistantSettingsChange::Device::Kind::choose ||
         reading::hasCharacters(device.deviceID, 1, kLongestDeviceID);
}

}  // namespace

ConversationAssistant ConversationAssistant::make(bool followAlong, bool takesItOn,
                                                  std::optional<std::string> words,
                                                  std::optional<std::string> deviceID,
                                                  bool automaticReplies) {
  VELTO_PRE(!takesItOn || (words && !words->empty()), "Take it on comes with the person's words");
  // The values are matched to the fields by position. Swapping the two leading flags or the two
  // texts would still compile, so this order must follow the struct's.
  return ConversationAssistant{followAlong, takesItOn, std::move(words), std::move(deviceID),
                               automaticReplies};
}

ConversationAssistant ConversationAssistant::read(const JSONValue& answer) {
  const JSONValueRef settings = answer["settings"];
  if (settings.object() == nullptr) throw VeltoError::unreadable(kTool);
  std::optional<std::string> words = reading::string(settings["words"]);
  if (words && words->empty()) words.reset();
  // "take_on" without usable words is read as not taking it on, so the rule in make holds for
  // every answer read here. This is worked out before the call below, which moves the words away.
  const bool takesItOn = settings["handoff"].string() == "take_on" && words.has_value();
  return make(reading::flag(settings["followAlong"]), takesItOn, std::move(words),
              JSONValue::readText(settings["defaultDevice"]),
              reading::flag(settings["automaticReplies"]));
}

ConversationAssistantChange ConversationAssistantChange::make(
    std::optional<bool> follow, std::optional<bool> takeItOn, std::optional<std::string> words,
    Device device, std::optional<bool> automaticReplies) {
  VELTO_PRE(wordsFit(takeItOn, words), "Take it on needs the person's words, up to 4000 characters");
  VELTO_PRE(deviceFits(device), "a machine is named by its device id");
  return ConversationAssistantChange{follow, takeItOn, std::move(words), std::move(device),
                                     automaticReplies};
}

bool ConversationAssistantChange::isEmpty() const {
  return !follow && !takeItOn && !automaticReplies && device.kind == Device::Kind::keep;
}

bool ConversationAssistantChange::isWithinBounds() const {
  return wordsFit(takeItOn, words) && deviceFits(device);
}

// Writes a key only for what the change sets, so an absent field leaves its setting alone. For
// example, takeItOn true with words " Hi " gives mode "take_on" and instructions "Hi"; takeItOn
// false gives mode "ask" and drops the words.
JSONValue ConversationAssistantChange::input(const std::string& conversationID) const {
  JSONValue::Object input{{"conversationId", conversationID}};
  if (follow) input.insertOrAssign("follow", *follow);
  if (takeItOn) {
    input.insertOrAssign("mode", *takeItOn ? "take_on" : "ask");
    if (*takeItOn && words) input.insertOrAssign("instructions", std::string(text::trimmed(*words)));
  }
  // Choose sends the id, clear sends null and keep sends no key at all; null and a missing key are
  // therefore different requests.
  if (device.kind == Device::Kind::choose) {
    input.insertOrAssign("deviceId", device.deviceID);
  } else if (device.kind == Device::Kind::clear) {
    input.insertOrAssign("deviceId", nullptr);
  }
  if (automaticReplies) input.insertOrAssign("automaticReplies", *automaticReplies);
  return JSONValue(std::move(input));
}

ConversationAssistant ChatAPI::assistantHere(const std::string& conversationID) const {
  VELTO_REQUIRE(isConversationID(conversationID), "a conversation is named by its id");
  const auto answer = tools.call<JSONValue>(
      kTool, JSONValue(JSONValue::Object{{"conversationId", conversationID}}), kTimeout);
  return ConversationAssistant::read(answer);
}

// Sends the change and returns the settings from the tool's answer, not the values asked for.
ConversationAssistant ChatAPI::setAssistantHere(const std::string& conversationID,
                                                const ConversationAssistantChange& change) const {
  VELTO_REQUIRE(isConversationID(conversationID), "a conversation is named by its id");
  // Checked again although make has the same rules: make only reports a broken rule, and the
  // fields may be set afterwards.
  VELTO_REQUIRE(!change.isEmpty() && change.isWithinBounds(),
                "a change changes something, and Take it on carries words");
  const auto answer = tools.call<JSONValue>(kTool, change.input(conversationID), kTimeout);
  ConversationAssistant settings = ConversationAssistant::read(answer);
  // Only automaticReplies is compared with the answer, and only when the change set it. The call
  // has already been made by then, so this failure undoes none of the other changes sent with it.
  if (change.automaticReplies && settings.automaticReplies != *change.automaticReplies) {
    throw VeltoError(VeltoError::Code::conflict, std::string(kNotSaved));
  }
  return settings;
}

}  // namespace velto
