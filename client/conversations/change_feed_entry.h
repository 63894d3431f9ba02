// ChangeFeedEntry: one change the conversation change feed names (which stream changed,
// how, and the id it refers to) and what it concerns: a conversation's history, facts or
// draft, the directory, the cards, the layout, delegated work or the authority.
//
// Not for deciding what to read again; that is the host app's business.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHANGE_FEED_ENTRY_H_
#define VELTO_CLIENT_CONVERSATIONS_CHANGE_FEED_ENTRY_H_

#include <cstddef>
#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// One entry of a frame; compared field by field. A plain value, safe to share between
// threads when not modified.
struct ChangeFeedEntry {
  std::string stream;               // what changed, 1 to 300 characters
  std::string kind;                 // how it changed, 1 to 100 characters
  std::optional<std::string> refID;  // the id the change refers to, a lower-case UUID

  static constexpr std::size_t maximumStream = 300;
  static constexpr std::size_t maximumKind = 100;
  // The longest turn id a "turn:" stream names, in characters.
  static constexpr std::size_t maximumTurnID = 200;

  // The entry of a JSON object with at least one member whose "stream" and "kind" are
  // strings within their bounds (as sent); none otherwise. "ref_id" is kept, lower-cased,
  // when a string that is a UUID. Never throws.
  [[nodiscard]] static std::optional<ChangeFeedEntry> read(JSONValueRef json);

  // The conversation of a "conversation:" stream whose rest is a UUID (any case), lower-cased.
  [[nodiscard]] std::optional<std::string> conversationID() const;
  // The space of a "space:" stream whose rest is a UUID, lower-cased.
  [[nodiscard]] std::optional<std::string> spaceID() const;
  // The turn of a "turn:" stream whose rest has 1 to 200 characters, unchanged.
  [[nodiscard]] std::optional<std::string> turnID() const;

  // A conversation's messages, receipts, reads, window or access changed (the kinds of
  // history the client reads again, a message's scope removal among them).
  [[nodiscard]] bool history() const;
  // A conversation's assistant facts or routing changed, or a turn did.
  [[nodiscard]] bool facts() const;
  // A conversation's draft changed ("draft." kinds).
  [[nodiscard]] bool draft() const;
  // The directory changed: the "directory" or "cards" stream, a space, or a kind of
  // notification preferences, shared settings or a conversation's row.
  [[nodiscard]] bool directory() const;
  // The "cards" stream.
  [[nodiscard]] bool cards() const;
  // The directory's layout ("directory" stream, "directory_" kinds).
  [[nodiscard]] bool layout() const;
  // A "work:" stream.
  [[nodiscard]] bool work() const;
  // The "authority" stream or an "authority:" one.
  [[nodiscard]] bool authority() const;

  friend bool operator==(const ChangeFeedEntry&, const ChangeFeedEntry&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHANGE_FEED_ENTRY_H_
