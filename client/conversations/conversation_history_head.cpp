/*
 * Turns one JSON head into a checked value and derives revoked copies from it. read() goes key by
 * key and throws at the first required value that fails, so a head it returns has lowercased ids
 * and 0 <= target <= journalCursor. revoked() only raises positions, which keeps that order.
 */
#include "client/conversations/conversation_history_head.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/velto_error.h"
#include "client/core/velto_time.h"
#include "contract/check.h"

namespace velto {

namespace {

// A position written as decimal text: digits with at most one leading sign, within 64 bits.
// A JSON number is not a position.
std::optional<std::int64_t> positionText(JSONValueRef value) {
  // readInt takes JSON numbers as well, so the string test has to come first.
  if (!value.string()) return std::nullopt;
  return JSONValue::readInt(value);
}

}  // namespace

ConversationHistoryHead ConversationHistoryHead::read(JSONValueRef json) {
  ConversationHistoryHead head;
  head.admitted = json["admitted"].boolValue();

  const auto id = json["conversation_id"].string();
  auto lowered = id ? lowercasedUUID(*id) : std::nullopt;
  if (!lowered) throw VeltoError::unreadable(unreadableHead);
  head.id = std::move(*lowered);

  const auto current = json["current"].boolValue();
  if (!current) throw VeltoError::unreadable(unreadableHead);
  head.current = *current;

  const auto target = positionText(json["cursor"]);
  if (!target || *target < 0) throw VeltoError::unreadable(unreadableHead);
  head.target = *target;

  // Only text counts as a given floor. A numeric floor is handled as if left out: it becomes 0
  // when admitted is an explicit false and current is false, and is refused otherwise.
  if (json["floor"].string()) {
    const auto floor = positionText(json["floor"]);
    if (!floor || *floor < 0) throw VeltoError::unreadable(unreadableHead);
    head.floor = *floor;
  } else if (head.admitted == std::optional(false) && !head.current) {
    head.floor = 0;
  } else {
    throw VeltoError::unreadable(unreadableHead);
  }

  // With cursor "40", a journal of "55" is kept, a missing or numeric one becomes 40, and "39" is
  // refused.
  head.journalCursor = positionText(json["journal_cursor"]).value_or(head.target);
  if (head.journalCursor < head.target) throw VeltoError::unreadable(unreadableJournal);

  const JSONValueRef shared = json["shared_id"];
  if (shared && !shared.isNull()) {
    const auto text = shared.string();
    head.sharedID = text ? lowercasedUUID(*text) : std::nullopt;
    if (!head.sharedID) throw VeltoError::unreadable(unreadableSharedID);
  }
  if (const auto space = json["space_id"].string()) head.spaceID = std::string(*space);
  head.shared = head.sharedID.has_value() || head.spaceID.has_value();

  if (const auto updated = json["updated_at"].string()) {
    head.updatedAt = VeltoTime::date(*updated).value_or(distantPast);
  }
  head.unread = reading::flag(json["unread"]);
  return head;
}

ConversationHistoryHead ConversationHistoryHead::revoked(
    std::optional<std::int64_t> position) const {
  VELTO_PRE(!position || *position >= 0, "an optional authoritative raw cursor");
  ConversationHistoryHead copy = *this;
  copy.current = false;
  // With target 40 and journalCursor 55, position 50 gives 50 and 55, while position 60 gives 60
  // for both.
  if (position) {
    copy.target = std::max(copy.target, *position);
    copy.journalCursor = std::max(copy.journalCursor, *position);
  }
  return copy;
}

}  // namespace velto
