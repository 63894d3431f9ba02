// ConversationAssistant and ConversationAssistantChange: the settings of the person's Velto
// assistant in one conversation (following along, taking requests on with the person's own
// words, answering automatically, the computer it answers from) and a change to some of
// them. Read and changed by ChatAPI::assistantHere and ChatAPI::setAssistantHere.
//
// Not for the assistant's settings across conversations (client/agents/assistant_settings.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_ASSISTANT_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_ASSISTANT_H_

#include <cstddef>
#include <optional>
#include <string>

#include "client/agents/assistant_settings.h"
#include "client/core/json_value.h"

namespace velto {

// The settings of one conversation; compared field by field. A plain value, safe to share
// between threads when not modified.
struct ConversationAssistant {
  bool followAlong = false;             // the assistant follows the conversation
  bool takesItOn = false;               // it takes requests on with `words`
  std::optional<std::string> words;     // the person's words; present whenever takesItOn
  std::optional<std::string> deviceID;  // the computer it answers from by default
  bool automaticReplies = false;        // it answers automatically

  // The settings of their fields. Rule "Take it on comes with the person's words" (words
  // present and not empty when takesItOn) is reported when broken; the value is kept.
  [[nodiscard]] static ConversationAssistant make(bool followAlong, bool takesItOn,
                                                  std::optional<std::string> words,
                                                  std::optional<std::string> deviceID,
                                                  bool automaticReplies);

  // The settings in an answer of velto_conversation_settings: its "settings" object, or
  // VeltoError unreadable naming the tool. "words" when a string that is not empty (as
  // sent); takes it on only for the "handoff" "take_on" with words; "defaultDevice" as
  // display text; the flags from booleans only.
  [[nodiscard]] static ConversationAssistant read(const JSONValue& answer);

  friend bool operator==(const ConversationAssistant&, const ConversationAssistant&) = default;
};

// A change to the settings of one conversation; an absent field is left as it is. A value;
// its fields may be set after it is made.
struct ConversationAssistantChange {
  using Device = AssistantSettingsChange::Device;

  std::optional<bool> follow;
  std::optional<bool> takeItOn;       // true: take requests on with `words`; false: ask
  std::optional<std::string> words;   // sent, trimmed, only with takeItOn true
  Device device;                      // choose, keep or clear the computer
  std::optional<bool> automaticReplies;

  // The most characters of the words, once trimmed.
  static constexpr std::size_t maximumWords = 4000;

  // The change of its fields, stored as passed (the words are not trimmed here). Rules
  // "Take it on needs the person's words, up to 4000 characters" and "a machine is named by
  // its device id" (1 to 200 characters) are reported when broken; the change is kept.
  [[nodiscard]] static ConversationAssistantChange make(std::optional<bool> follow,
                                                        std::optional<bool> takeItOn,
                                                        std::optional<std::string> words,
                                                        Device device,
                                                        std::optional<bool> automaticReplies);

  // Whether the change changes nothing: no follow, takeItOn or automaticReplies and the
  // device kept (words alone change nothing).
  [[nodiscard]] bool isEmpty() const;
  // Whether the words (with takeItOn true) and a chosen device id are within their bounds.
  [[nodiscard]] bool isWithinBounds() const;
  // The input of velto_conversation_settings for `conversationID`.
  [[nodiscard]] JSONValue input(const std::string& conversationID) const;

  friend bool operator==(const ConversationAssistantChange&,
                         const ConversationAssistantChange&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_ASSISTANT_H_
