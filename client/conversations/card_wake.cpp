/*
 * Reads a wake's answer; a delivery other than owedDelivery leaves the default, not owed, and
 * ignores a "holdReason" sent with it.
 */
#include "client/conversations/card_wake.h"

#include "contract/check.h"

namespace velto {

CardWake CardWake::read(JSONValueRef json) {
  CardWake wake;
  if (JSONValue::readText(json["delivery"]) == owedDelivery) {
    wake.owed = true;
    wake.holdReason = JSONValue::readText(json["holdReason"]);
  }
  VELTO_PRE(wake.owed || !wake.holdReason, "only an owed wake is held by a pause");
  return wake;
}

}  // namespace velto
