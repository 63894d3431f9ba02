#include "client/conversations/conversation_work.h"

#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"

namespace velto {

std::optional<ConversationWork> ConversationWork::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = reading::uuid(json["id"]);
  auto ownerID = reading::uuid(json["ownerId"]);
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
  work.deliveryIssue = reading::displayText(json["deliveryIssue"], maximumDeliveryIssue);
  work.waitingReason = JSONValue::readText(json["waitingReason"]);
  if (const JSONValueRef detail = json["waitingDetail"]; detail.object() != nullptr) {
    work.waitingKind = JSONValue::readText(detail["kind"]);
    work.waitingOwnerName = JSONValue::readText(detail["ownerName"]);
  }
  work.lastActivityAt = reading::time(json["lastActivityAt"]);
  work.taskOutcome = JSONValue::readText(json["taskOutcome"]);
  work.needsInput = reading::flag(json["needsInput"]);
  work.progress = WorkProgress::read(json["progress"]);
  work.interruptionNote = JSONValue::readText(json["interruptionNote"]);
  if (const auto turn = json["retryTurnId"].intValue(); turn && *turn >= 1) {
    work.retryTurnID = *turn;
  }
  work.harnessName = reading::displayText(json["harnessName"], maximumHarnessName);
  work.placement = reading::displayText(json["placement"], maximumPlacement);
  work.askedByName = reading::displayText(json["askedByName"], maximumName);
  work.askedByViewer = reading::flag(json["askedByViewer"]);
  work.agentName = reading::displayText(json["agentName"], maximumName);
  work.computerLost = reading::flag(json["computerLost"]);
  work.ownerName = reading::displayText(json["ownerName"], maximumName);
  work.agentID = reading::uuid(json["agentId"]);
  work.levelName = reading::displayText(json["levelName"], maximumLevelName);
  work.log = RunLog::read(json["log"]);
  work.latestSourceMessageID =
      conversations_internal::uuidKeepingCase(json["latestSourceMessageId"]);
  return work;
}

}  // namespace velto
