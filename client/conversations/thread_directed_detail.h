// ThreadDirectedDetail: the receipt view of a message the person sent directly to an agent
// session: who sent it and whether that is verified, the session it was for, and one line
// each for its delivery, the session's turn, the route, the read acknowledgment, the native
// operation, the outcome, an answer excerpt and what it waits behind, plus the raw objects
// behind the lines.
//
// The session delivery receipt ("velto-session-delivery/v2") is believed only when it is
// bound to this very message and, for the effects that claim the message reached the
// session, to the same session, fact and device as the target: a comparison of the fields
// the server sent, nothing more. Every line shown comes from the fixed words below.
//
// Not for fetching the receipts (the chat operations do that and snake-case their keys).
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_DIRECTED_DETAIL_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_DIRECTED_DETAIL_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// The details of one directed message; compared field by field. Readers and line functions
// are pure, total and never throw. A plain value, safe to share between threads when not
// modified.
struct ThreadDirectedDetail {
  // The session a message is for.
  struct Target {
    std::optional<std::string> factKey;
    std::optional<std::string> name;
    std::optional<std::string> nativeSessionID;
    std::optional<std::string> deviceID;
    std::optional<std::string> machineLabel;

    // `name`, or "The session", followed by " on " and the machine label when there is one.
    [[nodiscard]] std::string label() const;

    friend bool operator==(const Target&, const Target&) = default;
  };

  // What a believed delivery receipt says; all three none when it is not believed.
  struct SessionDelivery {
    std::optional<std::string> effect;      // one of `effects`
    std::optional<std::string> turnStatus;  // the receipt's "turn"."status"
    std::optional<std::string> excerpt;     // the receipt's "turn"."response_excerpt"

    friend bool operator==(const SessionDelivery&, const SessionDelivery&) = default;
  };

  std::string sender;                      // who sent it and whether that is verified
  Target target;                           // the session it is for
  std::optional<std::string> ownerText;    // the owner's own text, exactly as received
  std::optional<Date> savedAt;             // when it was saved
  std::string delivery;                    // the delivery line
  std::optional<std::string> turn;         // the line about the session's turn
  std::string route;                       // the route line
  std::string reading;                     // the read-acknowledgment line
  std::optional<Date> readAt;              // when the recipient reported reading
  std::string operation;                   // the line about the native operation receipt
  std::optional<std::string> outcome;      // the recorded outcome detail
  std::optional<std::string> answered;     // an excerpt of the session's answer
  std::optional<std::string> held;         // what the message waits behind
  std::optional<Date> heldUntil;           // the latest end of the wait; only with `held`
  std::vector<JSONValue> technical;        // receipt, acknowledgment and outcome, as sent

  // The schema of a session delivery receipt.
  static constexpr std::string_view deliverySchema = "velto-session-delivery/v2";
  // The effects a delivery receipt may report, and those that claim the message arrived.
  static constexpr std::array<std::string_view, 5> effects{"none", "accepted", "queued_at_owner",
                                                           "included", "unknown"};
  static constexpr std::array<std::string_view, 3> strongEffects{"accepted", "queued_at_owner",
                                                                 "included"};

  // The sender lines.
  static constexpr std::string_view fromYouVerified = "From you · owner receipt verified";
  static constexpr std::string_view fromAnAgent = "From an agent";
  static constexpr std::string_view senderUnverified = "Sender verification unavailable";
  // The operation lines.
  static constexpr std::string_view noOperationReceipt = "No native operation receipt recorded";
  static constexpr std::string_view outcomeRecorded =
      "Recorded outcome detail · execution unconfirmed";
  // The target label without a name.
  static constexpr std::string_view theSession = "The session";

  // The details of one receipt object (snake_case keys); never fails. A receipt object
  // without members gives the "Sender verification unavailable", "Saved · delivery not
  // recorded", "Route not reported by this server", "No read acknowledgment recorded" and
  // "No native operation receipt recorded" lines, no held line and no technical objects.
  // Postcondition "a wait's end only for a message held".
  [[nodiscard]] static ThreadDirectedDetail read(JSONValueRef receipt);

  // The effect, turn status and excerpt of a "delivery_receipt" value for the message
  // `messageID` and `target`, when the receipt is believed: an object of `deliverySchema`
  // whose "message_id", when present (null included), is the string `messageID` exactly,
  // whose "effect" is one of `effects`, and whose "native" facts agree with the message
  // and the target (required for the strong effects). Otherwise all three are none.
  [[nodiscard]] static SessionDelivery readSessionDelivery(
      JSONValueRef receipt, const std::optional<std::string>& messageID, const Target& target);

  // A native value's "native_session_id" when a string, else its "session_id" when a
  // string, unchanged; none otherwise.
  [[nodiscard]] static std::optional<std::string> readNativeSession(JSONValueRef native);

  // The delivery line: the first row of the fixed table that applies to the effect used
  // for wording, the state, whether a receipt is present (and its "basis"), and the reason.
  [[nodiscard]] static std::string deliveryLine(std::optional<std::string_view> effect,
                                                std::string_view state, JSONValueRef receipt,
                                                std::optional<std::string_view> reason);
  // The line of the session's turn status ("Its turn finished", ..., "Turn: " and the status
  // with "_" as spaces).
  [[nodiscard]] static std::string turnLine(std::string_view status);
  // The route line of a route value (missing or null: not reported).
  [[nodiscard]] static std::string routeLine(JSONValueRef route);
  // The read-acknowledgment line; `recipient` is the target's native session id.
  [[nodiscard]] static std::string readingLine(bool readAt, JSONValueRef acknowledgment,
                                               const std::optional<std::string>& recipient);
  // What a message waits behind, from its "blocked_by" value: heldLine(blockedBy, hasEnd)
  // with hasEnd whether `until` is present.
  [[nodiscard]] static std::string heldLine(JSONValueRef blockedBy, std::optional<Date> until);
  // "Waiting behind " and the subject, then " · at most until" with an end, or without one
  // " while the session's own turn is busy" when "waits_for_session_turn" is true.
  [[nodiscard]] static std::string heldLine(JSONValueRef blockedBy, bool hasEnd);

  friend bool operator==(const ThreadDirectedDetail&, const ThreadDirectedDetail&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_DIRECTED_DETAIL_H_
