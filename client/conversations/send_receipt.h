// SendReceipt: what the server answered to a sent chat message (the turn it started, that
// turn's state, and whether the send repeated an earlier one under the same key).
//
// Not for sending; the chat operations send and build this from the tool's answer.
#ifndef VELTO_CLIENT_CONVERSATIONS_SEND_RECEIPT_H_
#define VELTO_CLIENT_CONVERSATIONS_SEND_RECEIPT_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// The answer to one send. A plain value, compared field by field; never stored.
struct SendReceipt {
  std::string key;                    // the client key the message was sent under
  std::optional<std::string> turnID;  // the turn the message started
  std::optional<std::string> state;   // that turn's state, as the server named it
  bool duplicate = false;             // the send repeated an earlier one under this key

  // The receipt of `json`: turnID the text of "turnId", else of "turn"."id"; state the text
  // of "state", else of "turn"."state"; duplicate "duplicate" when a JSON boolean, else
  // false. Precondition "a send has a key" (not empty) is reported when broken; the receipt
  // is still made. Never throws.
  [[nodiscard]] static SendReceipt make(std::string key, JSONValueRef json);

  friend bool operator==(const SendReceipt&, const SendReceipt&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_SEND_RECEIPT_H_
