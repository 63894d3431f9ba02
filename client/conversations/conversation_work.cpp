#include "client/conversations/conversation_work.h"

#include <utility>

#include "client/conversations/velto_time.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"

namespace velto {
namespace {

// Display text of 1 to `maximum` characters; none for anything else.
std::optional<std::string> boundedText(JSONValueRef value, std::size_t maximum) {
  auto text = JSONValue::readText(value);
  if (!text || text::characterCount(*text) > maximum) return std::nullopt;
  return text;
}

// The UUID display text of `value`, lower-cased; none for anything else.
std::optional<std::string> lowerUUID(JSONValueRef value) {
  const auto text = JSONValue::readText(value);
  if (!text) return std::nullopt;
  return lowercasedUUID(*text);
}

bool flag(JSONValueRef value) { return value.boolValue().value_or(false); }

}  // namespace

std::optional<ConversationWork> ConversationWork::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = lowerUUID(json["id"]);
  auto ownerID = lowerUUID(json["ownerId"]);
  auto state = JSONValue::readText(json["state"]);
  if (!id || !ownerID || !state) return std::nullopt;

  ConversationWork work;
  work.id = std::move(*id);
  work.ownerID = std::move(*ownerID);
  work.state = std::move(*state);
  work.sourceMessageID = JSONValue::readText(json["sourceMessageId"]);
  work.threadRootID = JSONValue::readText(json["threadRootId"]);
  work.deviceLabel = JSONValue::readText(json["deviceLabel"]);
  work.executionState = JSONValue::readText(json["executionState"]);
  work.delivery = WorkDelivery::read(json["delivery"]);
  work.deliveryIssue = boundedText(json["deliveryIssue"], maximumDeliveryIssue);
  work.waitingReason = JSONValue::readText(json["waitingReason"]);
  if (const JSONValueRef detail = json["waitingDetail"]; detail.object() != nullptr) {
    work.waitingKind = JSONValue::readText(detail["kind"]);
    work.waitingOwnerName = JSONValue::readText(detail["ownerName"]);
  }
  if (const auto at = json["lastActivityAt"].string()) work.lastActivityAt = VeltoTime::date(*at);
  work.taskOutcome = JSONValue::readText(json["taskOutcome"]);
  work.needsInput = flag(json["needsInput"]);
  work.progress = WorkProgress::read(json["progress"]);
  work.interruptionNote = JSONValue::readText(json["interruptionNote"]);
  if (const auto turn = json["retryTurnId"].intValue(); turn && *turn >= 1) {
    work.retryTurnID = *turn;
  }
  work.harnessName = boundedText(json["harnessName"], maximumHarnessName);
  work.placement = boundedText(json["placement"], maximumPlacement);
  work.askedByName = boundedText(json["askedByName"], maximumName);
  work.askedByViewer = flag(json["askedByViewer"]);
  work.agentName = boundedText(json["agentName"], maximumName);
  work.computerLost = flag(json["computerLost"]);
  work.ownerName = boundedText(json["ownerName"], maximumName);
  work.agentID = lowerUUID(json["agentId"]);
  work.levelName = boundedText(json["levelName"], maximumLevelName);
  work.log = RunLog::read(json["log"]);
  if (const auto latest = JSONValue::readText(json["latestSourceMessageId"])) {
    work.latestSourceMessageID = uuidStringOrNil(*latest);
  }
  return work;
}

}  // namespace velto
