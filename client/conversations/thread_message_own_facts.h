// ThreadMessageOwnFacts: the facts about one message that only its viewer may see (its staff
// delivery, the card that delivery names and its pause page), which an opened message window
// carries apart from the messages, keyed by message id.
//
// Not for merging them into the shown messages; the host app does that.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_OWN_FACTS_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_OWN_FACTS_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// The viewer-only facts of one message; compared field by field. A plain value.
struct ThreadMessageOwnFacts {
  std::optional<std::string> staffDelivery;             // the delivery's words
  std::optional<std::string> staffDeliveryState;
  std::optional<std::string> staffDeliveryDisposition;
  std::optional<std::string> staffDeliveryHandling;
  std::optional<std::string> staffCard;                 // the delivery's card, a UUID
  std::optional<std::string> staffPausePage;            // "/agents" or "/agents/<agent id>"

  // The most entries read from one window's facts.
  static constexpr std::size_t maximumEntries = 200;

  // The facts of one own-facts object ("staffDelivery", else "staff_delivery", with its
  // words, state, disposition, handling, card and pause control); every field may be
  // absent. None when the value is not an object. Never throws.
  [[nodiscard]] static std::optional<ThreadMessageOwnFacts> read(JSONValueRef json);

  // The facts of one staff delivery object (its words, state, disposition, handling, card
  // and pause control), as read() and the own message reader read it; every field may be
  // absent, and all are for anything but an object. Never throws.
  [[nodiscard]] static ThreadMessageOwnFacts readDelivery(JSONValueRef delivery);

  // The facts of at most the first 200 entries of `messages` (in the object's key order),
  // keyed by the message id in lower case; entries that do not read are dropped, and of
  // keys equal after lower-casing the later wins. Empty for anything but an object. Never
  // throws.
  [[nodiscard]] static std::map<std::string, ThreadMessageOwnFacts> byMessage(
      JSONValueRef messages);

  friend bool operator==(const ThreadMessageOwnFacts&, const ThreadMessageOwnFacts&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_OWN_FACTS_H_
