// AssistantSettings: the settings of the person's own assistant as the server keeps them
// (follow, mode, the chosen computer, instructions, when they changed), and a change to
// them with its exact JSON form.
//
// Not the operations that read and change them (AgentsAPI::assistantSettings,
// setAssistantSettings).
#ifndef VELTO_CLIENT_AGENTS_ASSISTANT_SETTINGS_H_
#define VELTO_CLIENT_AGENTS_ASSISTANT_SETTINGS_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// The assistant's settings; every key optional (null counts as missing), nothing trimmed.
// A value; equality member by member.
struct AssistantSettings {
  std::optional<bool> follow = std::nullopt;
  std::optional<std::string> mode = std::nullopt;  // "take_on", "ask" or another word as sent
  std::optional<std::string> deviceId = std::nullopt;
  std::optional<std::string> instructions = std::nullopt;
  std::optional<std::string> updatedAt = std::nullopt;

  // The mode of an assistant that takes work on itself.
  static constexpr std::string_view takeOnMode = "take_on";

  // Whether `mode` is exactly takeOnMode.
  [[nodiscard]] bool takesItOn() const { return mode == takeOnMode; }

  friend bool operator==(const AssistantSettings&, const AssistantSettings&) = default;
};

VELTO_STORED_FIELDS(AssistantSettings, follow, mode, deviceId, instructions, updatedAt)

// The answer of the settings tool: "settings", required.
struct AssistantSettingsAnswer {
  AssistantSettings settings;
  friend bool operator==(const AssistantSettingsAnswer&, const AssistantSettingsAnswer&) = default;
};

VELTO_STORED_FIELDS(AssistantSettingsAnswer, settings)

// A change to the settings. A value; equality member by member; its fields may be set after
// it is made.
struct AssistantSettingsChange {
  // The computer for the assistant: choose one by its device id, keep the choice, or clear
  // it.
  struct Device {
    enum class Kind { choose, keep, clear };
    Kind kind = Kind::keep;
    std::string deviceID;  // for choose

    [[nodiscard]] static Device choose(std::string deviceID) { return {Kind::choose, std::move(deviceID)}; }
    [[nodiscard]] static Device keep() { return {}; }
    [[nodiscard]] static Device clear() { return {Kind::clear, {}}; }

    friend bool operator==(const Device&, const Device&) = default;
  };

  std::optional<bool> follow = std::nullopt;
  std::optional<bool> takeItOn = std::nullopt;
  Device device;
  std::optional<std::string> instructions = std::nullopt;

  // The most characters of instructions.
  static constexpr std::size_t maxInstructions = 4000;
  // The mode a change sends for takeItOn false.
  static constexpr std::string_view askMode = "ask";

  // Stores the arguments. Preconditions, reported only: "instructions of at most 4000
  // characters" and "a machine is named by its device id" (a chosen id of 1 to 200
  // characters).
  [[nodiscard]] static AssistantSettingsChange make(std::optional<bool> follow,
                                                    std::optional<bool> takeItOn, Device device,
                                                    std::optional<std::string> instructions);

  // Whether the change sets nothing.
  [[nodiscard]] bool isEmpty() const {
    return !follow && !takeItOn && device.kind == Device::Kind::keep && !instructions;
  }
  // Whether the instructions and a chosen device id are within their bounds.
  [[nodiscard]] bool isWithinBounds() const;

  // The change as sent: "follow" when set; "mode" "take_on" or "ask" when takeItOn is set;
  // "deviceId" the chosen id, or null to clear, left out to keep; "instructions" untrimmed
  // when set.
  [[nodiscard]] JSONValue encoded() const;

  friend bool operator==(const AssistantSettingsChange&, const AssistantSettingsChange&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_ASSISTANT_SETTINGS_H_
