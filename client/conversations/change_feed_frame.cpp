/*
 * Parses one change feed event into a cursor and its entries, and tells what an entry touches. The
 * frame reader settles the schema version and the cursor before it looks at the changes, and
 * throws when the frame itself is unusable, while a single malformed change is only dropped. The
 * entry predicates keep no state: they work from stream and kind on each call, and one entry can
 * satisfy several of them.
 */
#include "client/conversations/change_feed_frame.h"

#include <array>
#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/text_scanner.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kFrame = "change feed frame";
constexpr std::string_view kBounds = "change feed frame bounds";

constexpr std::string_view kConversationStream = "conversation:";
constexpr std::string_view kSpaceStream = "space:";
constexpr std::string_view kTurnStream = "turn:";

// The kinds of a conversation stream that change its history. A message whose scope was
// removed is one of them: the history batches take such a message off the page, so the
// feed must send the host app to read the history again.
constexpr std::array<std::string_view, 9> kHistoryKinds{
    "message.created",  "message.upsert",   "message.deleted",
    "message.receipts", "read.changed",     "receipts.changed",
    "history.window_invalidated", "access.changed", "message.scope_removed"};
constexpr std::array<std::string_view, 3> kFactKinds{"velto.event", "routing.changed",
                                                     "routing.corrected"};

// The lower-cased UUID after `prefix` of `stream`.
std::optional<std::string> uuidAfter(std::string_view stream, std::string_view prefix) {
  if (!stream.starts_with(prefix)) return std::nullopt;
  return lowercasedUUID(stream.substr(prefix.size()));
}

bool isCursorByte(char byte) {
  return text::isASCIIDigit(byte) || byte == ',' || byte == '/' || byte == ':';
}

}  // namespace

using conversations_internal::isOneOf;

std::optional<ChangeFeedEntry> ChangeFeedEntry::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto stream = reading::stringOfLength(json["stream"], 1, maximumStream);
  auto kind = reading::stringOfLength(json["kind"], 1, maximumKind);
  if (!stream || !kind) return std::nullopt;
  // Unlike stream and kind, a "ref_id" that is no UUID does not reject the entry; it only leaves
  // refID empty.
  ChangeFeedEntry entry{std::move(*stream), std::move(*kind),
                        reading::lowercasedUUIDAsSent(json["ref_id"])};
  VELTO_POST(!entry.refID || isUUIDString(*entry.refID), "a reference is a UUID or absent");
  return entry;
}

std::optional<std::string> ChangeFeedEntry::conversationID() const {
  return uuidAfter(stream, kConversationStream);
}

std::optional<std::string> ChangeFeedEntry::spaceID() const {
  return uuidAfter(stream, kSpaceStream);
}

std::optional<std::string> ChangeFeedEntry::turnID() const {
  if (!stream.starts_with(kTurnStream)) return std::nullopt;
  std::string rest = stream.substr(kTurnStream.size());
  if (!reading::hasCharacters(rest, 1, maximumTurnID)) return std::nullopt;
  return rest;
}

bool ChangeFeedEntry::history() const {
  // The kind alone is not enough: "message.created" on a "space:" stream is not history.
  return conversationID() && isOneOf(kHistoryKinds, kind);
}

bool ChangeFeedEntry::facts() const {
  // A turn stream counts whatever its kind is.
  return (conversationID() && isOneOf(kFactKinds, kind)) || turnID();
}

bool ChangeFeedEntry::draft() const { return conversationID() && kind.starts_with("draft."); }

bool ChangeFeedEntry::directory() const {
  // The kind prefixes count on any stream, so a "conversation:" stream with a kind starting
  // "conversation." concerns the directory too.
  return stream == "directory" || stream == "cards" || spaceID() ||
         kind.starts_with("notification_preference.") || kind.starts_with("shared_settings.") ||
         kind.starts_with("conversation.");
}

bool ChangeFeedEntry::cards() const { return stream == "cards"; }

bool ChangeFeedEntry::layout() const {
  return stream == "directory" && kind.starts_with("directory_");
}

bool ChangeFeedEntry::work() const { return stream.starts_with("work:"); }

bool ChangeFeedEntry::authority() const {
  // The colon belongs to the prefix, so a stream such as "authorityX" does not match.
  return stream == "authority" || stream.starts_with("authority:");
}

bool ChangeFeedFrame::isCursor(std::string_view text) {
  if (text.size() > maximumCursorBytes) return false;
  text::Scanner scan(text);
  // In "12:7/3,4" the first step takes "1", the run takes "2:7/3,4" and the end is reached. In
  // "1.5" the run stops at the point, so atEnd fails; an empty text already fails at the first
  // digit.
  return scan.asciiDigits(1, 1) && scan.asciiRun(&isCursorByte, 0) && scan.atEnd();
}

ChangeFeedFrame ChangeFeedFrame::read(JSONValueRef json,
                                      std::optional<std::string_view> eventID) {
  if (json["schema_version"].intValue() != 1) throw VeltoError::unreadable(kFrame);
  std::string cursor;
  // The event id stands in only when "cursor" is not a string. An empty string is still taken, and
  // isCursor then refuses it.
  if (const auto text = json["cursor"].string()) {
    cursor = std::string(*text);
  } else if (eventID) {
    cursor = std::string(*eventID);
  } else {
    throw VeltoError::unreadable(kFrame);
  }
  // The two sources must agree: a "cursor" of "12" with the event id "13" throws, since the resume
  // point would be ambiguous.
  if (!isCursor(cursor) || (eventID && *eventID != cursor)) throw VeltoError::unreadable(kFrame);

  ChangeFeedFrame frame;
  frame.cursor = std::move(cursor);
  // With a snapshot required, "changes" is not looked at, so a missing or overlong list does not
  // throw here.
  if (reading::flag(json["snapshot_required"])) {
    frame.snapshotRequired = true;
  } else {
    // A list past its bound is refused whole; one element past it is enough to tell.
    const auto changes = reading::items(json["changes"], maximumEntries + 1);
    // A missing list is refused, not read as empty. The bound counts elements before malformed
    // ones are dropped, so 201 changes throw even if only 150 are valid entries.
    if (json["changes"].array() == nullptr || changes.size() > maximumEntries) {
      throw VeltoError::unreadable(kBounds);
    }
    for (const JSONValue& change : changes) {
      if (auto entry = ChangeFeedEntry::read(change)) frame.entries.push_back(std::move(*entry));
    }
  }
  VELTO_ENSURE(frame.entries.size() <= maximumEntries && isCursor(frame.cursor),
               "a bounded frame with a resumable cursor");
  return frame;
}

}  // namespace velto
