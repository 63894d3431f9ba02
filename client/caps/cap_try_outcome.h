// CapTryOutcome: the outcome of one try of a cap operation, read leniently from the answer of
// velto_cap_try, with the sentence the host shows when the run did not work.
//
// Not the form the try was built from (cap_try_form.h).
#ifndef VELTO_CLIENT_CAPS_CAP_TRY_OUTCOME_H_
#define VELTO_CLIENT_CAPS_CAP_TRY_OUTCOME_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// The outcome of one try. A value; equality member by member; safe to share between threads.
struct CapTryOutcome {
  // Why a run did not work.
  struct Failure {
    // "failed" when the server sends none.
    std::string code;
    // Never empty.
    std::string message;
    std::optional<std::string> detail;
    friend bool operator==(const Failure&, const Failure&) = default;
  };

  // The code whose message is the sentence even when a detail is given.
  static constexpr std::string_view invalidInput = "invalid_input";

  // Never empty.
  std::string operation;
  bool ok = false;
  // Present exactly when `ok` (a JSON null when the server sent nothing).
  std::optional<JSONValue> result;
  // Present exactly when not `ok`.
  std::optional<Failure> error;

  // The outcome of an object with an "operation" (display text) and a boolean "ok": with
  // true, its "result" as it is; with false, its "error" with a "message" (display text,
  // required), a "code" (else "failed") and a "detail". None for anything else.
  [[nodiscard]] static std::optional<CapTryOutcome> read(JSONValueRef answer);

  // "It did not work: " + the reason + "." when the run failed: the detail (without a
  // trailing " (line N)") unless the code is "invalid_input" or nothing is left of it, else
  // the message; one trailing full stop of the reason is dropped. None when it worked.
  [[nodiscard]] std::optional<std::string> because() const;

  friend bool operator==(const CapTryOutcome&, const CapTryOutcome&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_TRY_OUTCOME_H_
