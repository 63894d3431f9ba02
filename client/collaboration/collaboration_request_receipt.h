// CollaborationRequestReceipt: the state of a saved collaboration request, its reply and
// when it expires, as velto_collaboration_request answers it.
//
// Not for sending requests or asks (CollaborationAPI::personAsk).
#ifndef VELTO_CLIENT_COLLABORATION_COLLABORATION_REQUEST_RECEIPT_H_
#define VELTO_CLIENT_COLLABORATION_COLLABORATION_REQUEST_RECEIPT_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// A request's receipt. Compared field by field.
struct CollaborationRequestReceipt {
  std::optional<std::string> state;  // "state" as sent
  std::optional<std::string> reply;  // "reply"."text" when not empty
  std::optional<Date> expiresAt;     // "expiresAt"

  // The receipt of one answer about `requestID`. Throws VeltoError unreadable
  // "collaboration request receipt" unless "schema" is "velto-collaboration-request/v1",
  // "requestId" is exactly `requestID`, "text" a string of at most 80000 bytes, and a string
  // "reply"."text" at most 64000 bytes.
  [[nodiscard]] static CollaborationRequestReceipt read(const JSONValue& json,
                                                        std::string_view requestID);

  friend bool operator==(const CollaborationRequestReceipt&, const CollaborationRequestReceipt&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_COLLABORATION_COLLABORATION_REQUEST_RECEIPT_H_
