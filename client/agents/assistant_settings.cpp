/*
 * Checks a change to the assistant's settings and turns it into the JSON that is sent. The same
 * two bound checks serve make, which reports a breach but still builds the change, and
 * isWithinBounds, which lets a caller ask again after setting fields directly. Encoding checks
 * nothing itself.
 */
#include "client/agents/assistant_settings.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

bool isInstructions(const std::optional<std::string>& instructions) {
  // Absent instructions pass, and so does empty text, since the lower bound is 0.
  return !instructions ||
         reading::hasCharacters(*instructions, 0, AssistantSettingsChange::maxInstructions);
}

bool isDevice(const AssistantSettingsChange::Device& device) {
  // Only a chosen device needs an id; for keep and clear the id is ignored.
  return device.kind != AssistantSettingsChange::Device::Kind::choose ||
         reading::hasCharacters(device.deviceID, 1, 200);
}

}  // namespace

AssistantSettingsChange AssistantSettingsChange::make(std::optional<bool> follow,
                                                      std::optional<bool> takeItOn, Device device,
                                                      std::optional<std::string> instructions) {
  // Both checks come before the moves below, which would empty the values they look at.
  VELTO_PRE(isInstructions(instructions), "instructions of at most 4000 characters");
  VELTO_PRE(isDevice(device), "a machine is named by its device id");
  return AssistantSettingsChange{follow, takeItOn, std::move(device), std::move(instructions)};
}

bool AssistantSettingsChange::isWithinBounds() const {
  return isInstructions(instructions) && isDevice(device);
}

JSONValue AssistantSettingsChange::encoded() const {
  JSONValue::Object object;
  if (follow) object.insertOrAssign("follow", JSONValue(*follow));
  if (takeItOn) {
    object.insertOrAssign("mode", JSONValue(*takeItOn ? AssistantSettings::takeOnMode : askMode));
  }
  if (device.kind == Device::Kind::choose) {
    object.insertOrAssign("deviceId", JSONValue(device.deviceID));
  } else if (device.kind == Device::Kind::clear) {
    // An explicit null clears the choice; leaving the key out would keep it.
    object.insertOrAssign("deviceId", JSONValue(nullptr));
  }
  if (instructions) object.insertOrAssign("instructions", JSONValue(*instructions));
  return JSONValue(std::move(object));
}

}  // namespace velto
