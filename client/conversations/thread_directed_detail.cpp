/*
 * Turns the JSON receipt of one directed message into ready-to-show lines, with read as the entry
 * that calls the other readers and line functions. The target is read first, because
 * readSessionDelivery checks the delivery receipt against it through nativeAgrees. An effect that
 * passes this check picks the delivery wording ahead of the inbox state and also helps decide
 * whether a held line may appear. When the receipt is not believed the effect stays empty and the
 * wording falls back to the state. The functions share only constant tables, so each result
 * depends on the arguments alone.
 */
#include "client/conversations/thread_directed_detail.h"

#include <algorithm>
#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/key_readers.h"
#include "contract/check.h"

namespace velto {

using conversations_internal::isOneOf;
using conversations_internal::isString;

namespace {

// Delivery lines.
constexpr std::string_view neverHandedOver =
    "Not delivered · Velto never handed it over — send it again as a new message";
constexpr std::string_view neverAdmitted =
    "Not delivered · never admitted — safe to resend as a new message";
constexpr std::string_view noInputEffect = "Not delivered · no input effect recorded";
constexpr std::string_view acceptedWords = "Accepted by its session · inclusion not confirmed yet";
constexpr std::string_view queuedNotIncluded =
    "Queued with the session's controller · not included yet";
constexpr std::string_view includedWords = "Included in the session";
constexpr std::string_view mayHaveReached = "Delivery unconfirmed · it may have reached it";
constexpr std::string_view deliveredNoReceipt = "Delivered state recorded · receipt unavailable";
constexpr std::string_view receiptRecorded = "Delivery receipt recorded";
constexpr std::string_view deliveryFailed = "Delivery failed";
constexpr std::string_view acceptanceUnknown = "Delivery unconfirmed · acceptance unknown";
constexpr std::string_view queuedNotDelivered =
    "Queued with the session's controller · not yet delivered";
constexpr std::string_view replaced = "Replaced by a newer message";
constexpr std::string_view waitingForDelivery = "Waiting for delivery";
constexpr std::string_view savedNotRecorded = "Saved · delivery not recorded";
// Ends in a space because deliveryLine appends the state itself, as turnLine does with turnPrefix.
constexpr std::string_view inboxState = "Inbox state: ";

// Turn lines.
constexpr std::string_view turnFinished = "Its turn finished";
constexpr std::string_view turnFailed = "Its turn failed";
constexpr std::string_view turnStopped = "Its turn stopped";
constexpr std::string_view turnStarted = "Its turn started";
constexpr std::string_view turnPrefix = "Turn: ";

// Route lines.
constexpr std::string_view routeNotReported = "Route not reported by this server";
constexpr std::string_view routeReported = "Route reported by the server";
constexpr std::string_view throughActivity = "Reaches it through the session's own activity";
constexpr std::string_view machineReachable = "Its machine is reachable now";
constexpr std::string_view waitingForMachine = "Waiting for its machine";
constexpr std::string_view noWorker = "No worker reported for its machine";

// Reading lines.
constexpr std::string_view noAcknowledgment = "No read acknowledgment recorded";
constexpr std::string_view identityDiffers = "Acknowledgment recorded · recipient identity differs";
constexpr std::string_view reportedReading = "Recipient reported reading · self-reported";
constexpr std::string_view readTimeUnavailable = "Acknowledgment recorded · read time unavailable";

// Held lines.
constexpr std::string_view waitingBehind = "Waiting behind ";
constexpr std::string_view yourEarlierMessage = "your earlier message";
constexpr std::string_view earlierFromSender = "an earlier message from the same sender";
// Stops at "until" without a date; the date travels separately in heldUntil.
constexpr std::string_view atMostUntil = " · at most until";
constexpr std::string_view whileTurnBusy = " while the session's own turn is busy";

// States that end a wait: read gives no held line for them, whatever blocked_by holds.
constexpr std::array<std::string_view, 4> settledStates{"delivered", "not_delivered", "failed",
                                                        "superseded"};
constexpr std::array<std::string_view, 4> waitingStates{"queued", "pending", "dispatching",
                                                        "delivering"};

// Whether a member is there: present and not null.
bool present(JSONValueRef value) { return value && !value.isNull(); }

std::string spaced(std::string_view word) {
  std::string text(word);
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

// Gaps in the target change how strictly a receipt is checked later: without a fact key no strong
// effect can be believed, while a missing session or device id just drops that comparison.
ThreadDirectedDetail::Target readTarget(JSONValueRef target) {
  ThreadDirectedDetail::Target result;
  result.factKey = firstText(target, {"fact_key"});
  result.name = firstText(target, {"name"});
  result.nativeSessionID = firstText(target, {"native_session_id"});
  result.deviceID = firstText(target, {"device_id"});
  result.machineLabel = firstText(target, {"machine_label"});
  return result;
}

// Whether the native facts agree with the message and the target.
bool nativeAgrees(std::string_view effect, JSONValueRef native, const std::string& id,
                  const ThreadDirectedDetail::Target& target) {
  const auto session = ThreadDirectedDetail::readNativeSession(native);
  const auto factKey = native["fact_key"].string();
  const auto deliveryID = native["delivery_id"].string();
  const auto deviceID = native["device_id"].string();
  // A strong effect needs positive evidence: the fact key must be there on both sides and match,
  // and a session or device id the target names must be repeated by the native facts. An absent
  // optional never equals a filled one, so a target device "d1" with no native device_id is
  // refused.
  if (isOneOf(ThreadDirectedDetail::strongEffects, effect)) {
    if (!present(native) || !target.factKey || factKey != target.factKey) return false;
    if (target.nativeSessionID && session != target.nativeSessionID) return false;
    if (target.deviceID && deviceID != target.deviceID) return false;
  }
  // A weaker effect such as "unknown" may come without native facts; when there are some, the
  // checks below reject only contradictions.
  if (!present(native)) return true;
  // A fact key that the target lacks also counts as a contradiction, unlike a session or device
  // id.
  if (factKey && factKey != target.factKey) return false;
  if (session && target.nativeSessionID && session != target.nativeSessionID) return false;
  // The native delivery id is compared with the message's own id, for strong effects too.
  if (deliveryID && *deliveryID != id) return false;
  if (deviceID && target.deviceID && deviceID != target.deviceID) return false;
  return true;
}

}  // namespace

// With no name and the machine label "Studio" this gives "The session on Studio".
std::string ThreadDirectedDetail::Target::label() const {
  std::string label = name ? *name : std::string(theSession);
  if (machineLabel) label += " on " + *machineLabel;
  return label;
}

std::optional<std::string> ThreadDirectedDetail::readNativeSession(JSONValueRef native) {
  if (auto session = reading::string(native["native_session_id"])) return session;
  return reading::string(native["session_id"]);
}

ThreadDirectedDetail::SessionDelivery ThreadDirectedDetail::readSessionDelivery(
    JSONValueRef receipt, const std::optional<std::string>& messageID, const Target& target) {
  // Without a message id there is nothing to bind the receipt to, so it is refused like one of
  // another schema. Each refusal returns an empty SessionDelivery, which read takes as no known
  // effect.
  if (!reading::isFilledObject(receipt) || !isString(receipt["schema"], deliverySchema) ||
      !messageID) {
    return {};
  }
  // A missing message_id is tolerated, but one that is there must match, so an explicit null
  // refuses the receipt.
  if (const JSONValueRef bound = receipt["message_id"]; bound && !isString(bound, *messageID)) {
    return {};
  }
  const auto effect = receipt["effect"].string();
  if (!effect || !isOneOf(effects, *effect)) return {};
  // Comes after the effect check because nativeAgrees chooses its strictness by the effect.
  if (!nativeAgrees(*effect, firstValue(receipt, {"native"}), *messageID, target)) return {};
  const JSONValueRef turn = receipt["turn"];
  return SessionDelivery{std::string(*effect), reading::string(turn["status"]),
                         reading::string(turn["response_excerpt"])};
}

std::string ThreadDirectedDetail::deliveryLine(std::optional<std::string_view> effect,
                                               std::string_view state, JSONValueRef receipt,
                                               std::optional<std::string_view> reason) {
  // Presence alone counts here, so a receipt that readSessionDelivery refused still makes this
  // true.
  const bool hasReceipt = present(receipt);
  // Tested first because these reasons say more than the rows below: with no effect, state
  // "not_delivered" and reason "expired_undelivered" would otherwise end as "Delivery failed".
  if ((effect == "none" || state == "not_delivered") &&
      (reason == "passed_by_later_message" || reason == "expired_undelivered")) {
    return std::string(neverHandedOver);
  }
  if (effect == "none") {
    // Only this basis gives the never-admitted wording; another or a missing basis gets the
    // plainer line below.
    if (hasReceipt && isString(receipt["basis"], "managed_never_admitted")) {
      return std::string(neverAdmitted);
    }
    return std::string(noInputEffect);
  }
  // From here the effect outranks the state: effect "included" with state "failed" still reads
  // "Included in the session".
  if (effect == "accepted") return std::string(acceptedWords);
  if (effect == "queued_at_owner") return std::string(queuedNotIncluded);
  if (effect == "included") return std::string(includedWords);
  if (effect == "unknown") return std::string(mayHaveReached);
  // The state decides only when no effect matched above, which for a call from read means the
  // effect is empty.
  if (state == "delivered") return std::string(hasReceipt ? receiptRecorded : deliveredNoReceipt);
  if (state == "not_delivered" || state == "failed") return std::string(deliveryFailed);
  if (state == "unknown") return std::string(acceptanceUnknown);
  if (state == "queued_at_owner") return std::string(queuedNotDelivered);
  if (state == "superseded") return std::string(replaced);
  if (isOneOf(waitingStates, state)) return std::string(waitingForDelivery);
  if (state == "saved") return std::string(savedNotRecorded);
  // A state without wording of its own is shown rather than hidden: "on_hold" becomes "Inbox
  // state: on hold".
  return std::string(inboxState) + spaced(state);
}

std::string ThreadDirectedDetail::turnLine(std::string_view status) {
  if (status == "completed") return std::string(turnFinished);
  if (status == "failed") return std::string(turnFailed);
  if (status == "interrupted") return std::string(turnStopped);
  if (status == "started" || status == "running" || status == "in_progress" ||
      status == "in-progress") {
    return std::string(turnStarted);
  }
  return std::string(turnPrefix) + spaced(status);
}

std::string ThreadDirectedDetail::routeLine(JSONValueRef route) {
  if (!present(route)) return std::string(routeNotReported);
  // Non-empty detail from the server is passed on unchanged and wins over path and worker; an
  // empty one falls through to the fixed wording.
  if (const auto detail = route["detail"].string(); detail && !detail->empty()) {
    return std::string(*detail);
  }
  const auto path = route["path"].string();
  const auto label = reading::string(route["machine_label"]);
  if (path == "hook") {
    return std::string(throughActivity) + (label ? " on " + *label : std::string());
  }
  if (path == "door") {
    const auto worker = route["worker"].string();
    // A worker value other than "live" or "asleep", or a missing one, counts as no worker
    // reported. With "asleep" and the label "Studio" the line is "Waiting for its machine
    // (Studio)".
    std::string words(worker == "live"     ? machineReachable
                      : worker == "asleep" ? waitingForMachine
                                           : noWorker);
    if (label) words += " (" + *label + ")";
    return words;
  }
  return std::string(routeReported);
}

std::string ThreadDirectedDetail::readingLine(bool readAt, JSONValueRef acknowledgment,
                                              const std::optional<std::string>& recipient) {
  if (!present(acknowledgment)) return std::string(noAcknowledgment);
  // Identity is compared only when the target names a session; an acknowledgment without a
  // recipient_session_id then counts as different. Testing this before readAt keeps a read time
  // from turning a mismatch into reported reading.
  if (recipient && !isString(acknowledgment["recipient_session_id"], *recipient)) {
    return std::string(identityDiffers);
  }
  return std::string(readAt ? reportedReading : readTimeUnavailable);
}

std::string ThreadDirectedDetail::heldLine(JSONValueRef blockedBy, std::optional<Date> until) {
  return heldLine(blockedBy, until.has_value());
}

std::string ThreadDirectedDetail::heldLine(JSONValueRef blockedBy, bool hasEnd) {
  const bool own = reading::flag(blockedBy["persons_own_words"]);
  std::string words = std::string(waitingBehind) +
                      std::string(own ? yourEarlierMessage : earlierFromSender);
  if (hasEnd) {
    words += atMostUntil;
  } else if (reading::flag(blockedBy["waits_for_session_turn"])) {
    words += whileTurnBusy;
  }
  return words;
}

ThreadDirectedDetail ThreadDirectedDetail::read(JSONValueRef receipt) {
  ThreadDirectedDetail detail;
  detail.target = readTarget(firstValue(receipt, {"target"}));

  const auto authorKind = firstText(receipt, {"author_kind"});
  // Both the author kind and the flag are needed; "owner_verified" without the flag ends in the
  // unverified line.
  if (authorKind == "owner_verified" && reading::flag(receipt["receipt_verified"])) {
    detail.sender = fromYouVerified;
  } else if (authorKind == "agent") {
    detail.sender = fromAnAgent;
  } else {
    detail.sender = senderUnverified;
  }
  detail.ownerText = reading::string(receipt["owner_text"]);
  detail.savedAt = firstTime(receipt, {"created_at"});
  const std::string state = firstText(receipt, {"state"}).value_or("saved");

  const JSONValueRef delivery = firstValue(receipt, {"delivery_receipt"});
  const JSONValueRef outcome = firstValue(receipt, {"outcome"});
  const auto id = firstText(receipt, {"id"});
  const SessionDelivery believed = readSessionDelivery(delivery, id, detail.target);
  std::optional<std::string> effect = believed.effect;
  // A "none" explicitly marked as not settled is dropped, so the state takes over: "queued" then
  // reads "Waiting for delivery" instead of "no input effect recorded", and a held line becomes
  // possible. The turn line and the excerpt still go by believed, which keeps its effect.
  if (effect == "none" && delivery["settled"].boolValue() == false) effect.reset();

  // The outcome's reason wins over the delivery receipt's. The latter is taken from the raw value,
  // so it counts even when the receipt was not believed.
  auto reason = firstText(outcome, {"reason"});
  if (!reason) reason = firstText(delivery, {"reason"});
  detail.delivery = deliveryLine(effect, state, delivery, reason);
  if (believed.effect && believed.turnStatus) detail.turn = turnLine(*believed.turnStatus);

  // A route key on the receipt wins even when its value is null, which gives the not-reported
  // line; the target's route is used only when the key is absent.
  const JSONValueRef ownRoute = receipt["route"];
  detail.route = routeLine(ownRoute ? ownRoute : firstValue(receipt["target"], {"route"}));
  detail.readAt = firstTime(receipt, {"read_at"});
  const JSONValueRef acknowledgment = firstValue(receipt, {"read_ack"});
  detail.reading =
      readingLine(detail.readAt.has_value(), acknowledgment, detail.target.nativeSessionID);
  detail.operation = present(outcome) ? outcomeRecorded : noOperationReceipt;

  // Read again instead of reusing reason, which may hold the delivery receipt's reason rather than
  // the outcome's.
  const auto outcomeReason = firstText(outcome, {"reason"});
  const auto outcomeDetail = firstText(outcome, {"detail"});
  if (outcomeReason && outcomeDetail) {
    detail.outcome = *outcomeReason + " · " + *outcomeDetail;
  } else {
    detail.outcome = outcomeReason ? outcomeReason : outcomeDetail;
  }

  // The receipt's own non-empty excerpt comes first; the one inside the delivery receipt is used
  // only when that receipt is believed.
  if (const auto excerpt = receipt["response_excerpt"].string(); excerpt && !excerpt->empty()) {
    detail.answered = std::string(*excerpt);
  } else if (believed.effect) {
    detail.answered = believed.excerpt;
  }

  const JSONValueRef blockedBy = firstValue(receipt, {"blocked_by"});
  // This tests the adjusted effect, and an empty one passes both comparisons. State "queued" with
  // effect "queued_at_owner" can therefore be held, while state "superseded" cannot.
  if (effect != "included" && effect != "none" && !isOneOf(settledStates, state) &&
      blockedBy) {
    // Read before the line is made, because heldLine words a wait with an end differently.
    detail.heldUntil = firstTime(blockedBy, {"holds_until"});
    detail.held = heldLine(blockedBy, detail.heldUntil);
  }

  // The raw values are kept whether or not the receipt was believed, so technical can hold data
  // that the lines above ignored.
  for (const JSONValueRef raw : {delivery, acknowledgment, outcome}) {
    if (raw) detail.technical.push_back(*raw);
  }
  VELTO_POST(!detail.heldUntil || detail.held, "a wait's end only for a message held");
  return detail;
}

}  // namespace velto
