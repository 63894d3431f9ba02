// WorkDelivery: the delivery of a delegated task's result back to where it was asked (its
// state, whether it may be retried, whether the answer was withheld or completed), with its
// lenient reader and its stored form.
//
// Not for the rest of the work's projection; this is the one part that the routing of a
// shared message also carries.
#ifndef VELTO_CLIENT_CONVERSATIONS_WORK_DELIVERY_H_
#define VELTO_CLIENT_CONVERSATIONS_WORK_DELIVERY_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One delivery of owned work; compared field by field. Stored with the field names as keys
// ("messageID", not the reader's "messageId"), optional fields left out when none; decoding
// requires retryable, returnedToParent, responseWithheld, responseComplete, recovered and
// state, and applies none of the reader's rules. A plain value, safe to share between
// threads when not modified.
struct WorkDelivery {
  std::optional<std::string> id;         // a UUID, case kept
  bool retryable = false;                // only with an id
  std::optional<bool> terminal;          // the delivery has ended
  bool returnedToParent = false;         // the result went back to the parent conversation
  bool responseWithheld = false;         // the answer was held back
  bool responseComplete = false;         // the answer was complete
  bool recovered = false;                // the delivery recovered after a failure
  std::optional<bool> taskComplete;      // the task completed
  std::string state;                     // one of `states`
  std::optional<Date> updatedAt;         // last change
  std::optional<std::string> messageID;  // the message delivered, a UUID, case kept

  // The states a delivery read from the server may have.
  static constexpr std::array<std::string_view, 7> states{
      "pending", "retrying", "delivered", "withheld", "outcome_unknown", "superseded",
      "exhausted"};

  // The delivery of a JSON object whose "state" (display text) is one of `states`; none for
  // anything else. "id" (display text) is kept when a UUID; retryable needs the boolean
  // true and a kept id; the flags take booleans only (camelCase key first; when it is
  // present it decides, whatever it holds); "updatedAt"/"updated_at" is a string read as a
  // time; "messageId"/"message_id" (display text) is kept when a UUID. Never throws.
  [[nodiscard]] static std::optional<WorkDelivery> read(JSONValueRef json);

  friend bool operator==(const WorkDelivery&, const WorkDelivery&) = default;
};

VELTO_STORED_FIELDS(WorkDelivery, id, retryable, terminal, returnedToParent, responseWithheld,
                    responseComplete, recovered, taskComplete, state, updatedAt, messageID)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_WORK_DELIVERY_H_
