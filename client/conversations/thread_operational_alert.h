// ThreadOperationalAlert: the alert an assistant's message carries when work the person
// relies on goes wrong (a "staff_item" content block of kind "failure"): its subject, state,
// time and summary, whether it is still open, and the word shown for its state.
//
// Not for other staff items or for the message's own text.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_OPERATIONAL_ALERT_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_OPERATIONAL_ALERT_H_

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One alert; compared field by field. Stored as {"subject", "state", "at"?, "summary"?};
// decoding applies none of the reader's rules. A plain value, safe to share between threads
// when not modified.
struct ThreadOperationalAlert {
  std::string subject;                 // trimmed, 1 to 200 characters
  std::string state;                   // one of `states`
  std::optional<Date> at;              // when the alert was raised
  std::optional<std::string> summary;  // trimmed, not empty

  // The longest subject, in characters.
  static constexpr std::size_t maximumSubject = 200;

  // The states an alert may have, each with the word shown for it. A state outside the
  // table (only "done" reads) shows `clearedLabel`.
  struct StateLabel {
    std::string_view state;
    std::string_view label;
  };
  static constexpr std::array<StateLabel, 6> states{{
      {"needs_you", "Needs you"},
      {"delayed", "Delayed"},
      {"recovered", "Recovered"},
      {"done", "Cleared"},
      {"dismissed", "Dismissed"},
      {"snoozed", "Snoozed"},
  }};
  static constexpr std::string_view clearedLabel = "Cleared";

  // Whether the alert is still open: state "delayed" or "needs_you".
  [[nodiscard]] bool active() const;
  // The word shown for the state (see `states`).
  [[nodiscard]] std::string_view label() const;

  // The alert of the first block of `blocks` that is an object of "type" "staff_item" and
  // "kind" "failure"; later blocks are not looked at. None when there is no such block or
  // it does not read: its "subject" (display text) must be present and at most 200
  // characters, its "alert"."state" (display text) one of the six states; "alert"."at"
  // (a time when it is text) and "alert"."summary" (display text) are optional. Never
  // fails. Postcondition "the retained alert has an identity and explicit status".
  [[nodiscard]] static std::optional<ThreadOperationalAlert> read(
      std::span<const JSONValue> blocks);

  friend bool operator==(const ThreadOperationalAlert&, const ThreadOperationalAlert&) = default;
};

VELTO_STORED_FIELDS(ThreadOperationalAlert, subject, state, at, summary)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_OPERATIONAL_ALERT_H_
