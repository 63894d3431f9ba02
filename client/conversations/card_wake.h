// CardWake: what the server answered when the person woke a card: whether the wake is owed
// until a paused agent resumes, and why it is held.
//
// Not for waking the card; the card operations do that.
#ifndef VELTO_CLIENT_CONVERSATIONS_CARD_WAKE_H_
#define VELTO_CLIENT_CONVERSATIONS_CARD_WAKE_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// The answer to a wake; compared field by field. A plain value.
struct CardWake {
  bool owed = false;                      // the wake waits until the agent resumes
  std::optional<std::string> holdReason;  // why it is held; only when owed

  // The delivery word of an owed wake.
  static constexpr std::string_view owedDelivery = "owed_until_resume";

  // Owed exactly when the display text of "delivery" is owedDelivery; then the hold reason
  // is the display text of "holdReason". Never throws. Precondition "only an owed wake is
  // held by a pause" holds by construction.
  [[nodiscard]] static CardWake read(JSONValueRef json);

  friend bool operator==(const CardWake&, const CardWake&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CARD_WAKE_H_
