/*
 * Builds a send's receipt from the server's answer, trying a flat key first and the nested "turn"
 * object only when the flat key gives no text.
 */
#include "client/conversations/send_receipt.h"
#include "client/core/answer_reading.h"

#include "contract/check.h"

namespace velto {

SendReceipt SendReceipt::make(std::string key, JSONValueRef json) {
  VELTO_PRE(!key.empty(), "a send has a key");
  SendReceipt receipt;
  receipt.key = std::move(key);
  receipt.turnID = JSONValue::readText(json["turnId"]);
  // The id and the state fall back separately, so one receipt may take its id from "turnId" and
  // its state from "turn".
  if (!receipt.turnID) receipt.turnID = JSONValue::readText(json["turn"]["id"]);
  receipt.state = JSONValue::readText(json["state"]);
  if (!receipt.state) receipt.state = JSONValue::readText(json["turn"]["state"]);
  receipt.duplicate = reading::flag(json["duplicate"]);
  return receipt;
}

}  // namespace velto
