/*
 * Turns the server's answer about the person's card into an AboutYou, or ends with a fixed message
 * at the first rule the answer breaks. The small readers return none for a missing or unfit
 * member, and the decoder picks the failure that this becomes. The card is read first, because the
 * ids gathered from its lines are what the change lists are checked against: added and reworded
 * lines must be among them, dropped ones must not. Checks across the three lists come only after
 * all of them are filled.
 */
#include "client/memory/about_you.h"

#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/velto_instant.h"
#include "client/projects/takeaway_choice.h"

namespace velto {

namespace {

// The failures of the answer, each "About you " and a phrase.
constexpr const char* kNoLines = "About you has no card lines it can read";
constexpr const char* kBadLine = "About you has a line without its identity or its words";
constexpr const char* kBadCard =
    "About you has a card without its version or when Velto wrote it, or a line twice";
constexpr const char* kCardOrWaiting = "About you has neither a card nor why there is none, or both";
constexpr const char* kBadSeen = "About you has a seen marker without its version";
constexpr const char* kNoChanges = "About you doesn't say what changed";
constexpr const char* kNoAdded = "About you has no new lines it can read";
constexpr const char* kBadAdded = "About you names a new line that is not on the card";
constexpr const char* kNoReworded = "About you has no reworded lines it can read";
constexpr const char* kBadReworded = "About you names a reworded line that is not on the card";
constexpr const char* kNoDropped = "About you has no lines no longer on the card it can read";
constexpr const char* kBadDropped = "About you names a dropped line that is on the card";
constexpr const char* kTwoLists = "About you names one line in two lists";
constexpr const char* kBadFirstLook = "About you has a first look that doesn't name every line new";
constexpr const char* kChangesNoCard = "About you has changes but no card";
constexpr const char* kNoLineCounts = "About you doesn't say how many lines are yours";

// Ends decoding with the data-corrupted failure `message` at `path`.
[[noreturn]] void fail(const StoredPath& path, const char* message) {
  // Since this function does not return, the decoder can dereference its optionals straight after
  // a failed check, with no else branch.
  path.fail(DecodingError::Kind::dataCorrupted, message);
}

// The member `key` of `object`; a null member counts as missing.
JSONValueRef member(JSONValueRef object, std::string_view key) {
  // The empty reference tests false, so callers see a null "card" just as they see an absent one.
  const JSONValueRef found = object[key];
  return found.isNull() ? JSONValueRef() : found;
}

// The member given in two forms: `snake` first, `camel` only when `snake` is missing (a
// null `snake` is not followed by `camel`).
JSONValueRef member(JSONValueRef object, std::string_view snake, std::string_view camel) {
  const JSONValueRef found = object[snake];
  // With {"line_id": null, "lineId": "..."} the result is missing and the camelCase id is not
  // consulted.
  if (found) return found.isNull() ? JSONValueRef() : found;
  return member(object, camel);
}

// A string that is not blank once trimmed and has at most 8,000 UTF-16 code units, as sent.
std::optional<std::string> textMember(JSONValueRef value) {
  const auto text = value.string();
  // Blankness is judged on the trimmed text but length on the text as sent: 8,000 letters and a
  // trailing space make 8,001 units and are refused.
  if (!text || text::trimmed(*text).empty() || text::utf16Count(*text) > AboutYou::longestText) {
    return std::nullopt;
  }
  return std::string(*text);
}

// A string that is a UUID in either letter case, as sent.
std::optional<std::string> uuidMember(JSONValueRef value) {
  const auto text = value.string();
  if (!text || !isUUIDString(*text)) return std::nullopt;
  return std::string(*text);
}

// The elements of `value` when it is an array of at most 200 elements; one past the bound
// is read to know a list is too long.
std::optional<std::span<const JSONValue>> boundedList(JSONValueRef value) {
  // Keeps a missing list apart from an empty one: a value that is no array gives none, while []
  // gives an empty span that callers accept.
  if (value.array() == nullptr) return std::nullopt;
  const auto items = reading::items(value, AboutYou::mostLines + 1);
  if (items.size() > AboutYou::mostLines) return std::nullopt;
  return items;
}

// The line of one element of "lines"; none without a UUID id or readable words.
std::optional<CardLine> readLine(const JSONValue& element) {
  auto id = uuidMember(member(element, "line_id", "lineId"));
  auto words = textMember(member(element, "text"));
  if (!id || !words) return std::nullopt;
  CardLine line{std::move(*id), std::move(*words), reading::flag(member(element, "yours")),
                std::nullopt, LineSources::read(element)};
  if (const auto date = member(element, "date").string()) {
    // "2031-04-05T09:30:00Z" becomes "2031-04-05". A shorter text leaves the date out without
    // failing the line, and the ten characters are not checked to be a day.
    if (text::characterCount(*date) >= 10) line.date = std::string(text::prefixCharacters(*date, 10));
  }
  return line;
}

}  // namespace

bool AboutYou::news() const {
  // An answer that is still waiting for its card is no news, whatever its changes hold; the seen
  // marker plays no part.
  return card.has_value() && (changes.firstLook || !changes.added.empty() ||
                              !changes.reworded.empty() || !changes.dropped.empty());
}

AboutYou StoredCoding<AboutYou>::decode(const JSONValue& value, StoredPath& path) {
  AboutYou about;

  // The card.
  std::set<std::string> lineIDs;
  if (const JSONValueRef card = member(value, "card")) {
    const auto lines = boundedList(member(card, "lines"));
    if (!lines) fail(path, kNoLines);
    AboutYou::Card read;
    for (const JSONValue& element : *lines) {
      auto line = readLine(element);
      // One unreadable line fails the whole answer; it is not skipped, so the card never shows
      // fewer lines than were sent.
      if (!line) fail(path, kBadLine);
      read.lines.push_back(std::move(*line));
    }
    const auto version = member(card, "version").intValue();
    const auto writtenAt = VeltoInstant::parse(member(card, "written_at", "writtenAt").string());
    for (const CardLine& line : read.lines) {
      // Finds repeated ids and at the same time fills the set that the change lists are checked
      // against below. Ids are compared as exact text.
      if (!lineIDs.insert(line.id).second) fail(path, kBadCard);
    }
    if (!version || *version < 1 || !writtenAt) fail(path, kBadCard);
    read.version = *version;
    read.writtenAt = *writtenAt;
    about.card = std::move(read);
  }

  about.waiting = textMember(member(value, "waiting"));
  // Equal means both are there or both are missing. A blank or overlong waiting note was already
  // read as none, so it passes beside a card but fails without one.
  if (about.card.has_value() == about.waiting.has_value()) fail(path, kCardOrWaiting);

  if (const JSONValueRef seen = member(value, "seen")) {
    const auto version = member(seen, "version").intValue();
    // The marker itself may be missing, but once present it needs a version of 1 or more. An
    // unreadable time only leaves seenAt empty, unlike the card's writing time, which is required.
    if (!version || *version < 1) fail(path, kBadSeen);
    about.seen = AboutYou::Seen{
        *version, VeltoInstant::parse(member(seen, "seen_at", "seenAt").string())};
  }

  const JSONValueRef changes = member(value, "changes");
  const auto firstLook = member(changes, "first_look", "firstLook").boolValue();
  // There is no default for the first look: a missing or non-boolean value fails just as missing
  // changes do.
  if (!changes || !firstLook) fail(path, kNoChanges);
  about.changes.firstLook = *firstLook;

  const auto added = boundedList(member(changes, "added"));
  if (!added) fail(path, kNoAdded);
  for (const JSONValue& element : *added) {
    auto id = uuidMember(element);
    // The id must match the card's text exactly, so one that differs only in letter case is
    // refused.
    if (!id || !lineIDs.contains(*id)) fail(path, kBadAdded);
    about.changes.added.push_back(std::move(*id));
  }

  const auto reworded = boundedList(member(changes, "reworded"));
  if (!reworded) fail(path, kNoReworded);
  for (const JSONValue& element : *reworded) {
    auto id = uuidMember(member(element, "line_id", "lineId"));
    auto was = textMember(member(element, "was"));
    if (element.object() == nullptr || !id || !lineIDs.contains(*id) || !was) fail(path, kBadReworded);
    about.changes.reworded.push_back({std::move(*id), std::move(*was)});
  }

  const auto dropped = boundedList(member(changes, "dropped"));
  if (!dropped) fail(path, kNoDropped);
  for (const JSONValue& element : *dropped) {
    auto id = uuidMember(member(element, "line_id", "lineId"));
    auto words = textMember(member(element, "text"));
    if (element.object() == nullptr || !id || lineIDs.contains(*id) || !words) fail(path, kBadDropped);
    about.changes.dropped.push_back({std::move(*id), std::move(*words)});
  }

  // The set holds views into the strings of about.changes, so the three lists must not be altered
  // while it is in use. An id repeated within a single list fails here too, with the same message.
  std::set<std::string_view> named;
  for (const std::string& id : about.changes.added) {
    if (!named.insert(id).second) fail(path, kTwoLists);
  }
  for (const AboutYou::Reworded& entry : about.changes.reworded) {
    if (!named.insert(entry.line).second) fail(path, kTwoLists);
  }
  for (const AboutYou::Dropped& entry : about.changes.dropped) {
    if (!named.insert(entry.id).second) fail(path, kTwoLists);
  }

  // Comparing counts is enough, since each added id is known to be on the card and none repeats:
  // for a card of three lines, three added ids must be all of them. A card with no lines passes
  // with an empty added list.
  if (about.changes.firstLook &&
      (!about.card || about.changes.added.size() != about.card->lines.size() ||
       !about.changes.reworded.empty() || !about.changes.dropped.empty())) {
    fail(path, kBadFirstLook);
  }
  // Only dropped lines can lead here: without a card the id set is empty, so an added or reworded
  // line has already failed as not on the card.
  if (!about.card && !named.empty()) fail(path, kChangesNoCard);

  const auto ownLines = member(value, "own_lines", "ownLines").intValue();
  const auto maxLines = member(value, "max_lines", "maxLines").intValue();
  // Both counts are required even when there is no card yet.
  if (!ownLines || *ownLines < 0 || !maxLines || *maxLines < 1) fail(path, kNoLineCounts);
  about.ownLines = *ownLines;
  about.maxLines = *maxLines;
  return about;
}

bool CardChoiceRule::isLine(std::string_view text) {
  // Scalars are counted, not visible characters: an "e" followed by a combining accent uses two of
  // the 200.
  return TakeawayLineRule::isLine(text) && text::scalarCount(text) <= longest;
}

}  // namespace velto
