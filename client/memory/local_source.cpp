/*
 * Reads a source, its copies on computers and its history of moves and merges from JSON into
 * checked records. Each reader fails when a field it cannot do without is unusable and falls back
 * to a default or an absent value for the rest. LocalSource::read combines the smaller readers,
 * then removes repeats and surplus undo marks and checks the result with isReadWhole. The answers
 * to a home move and to a merge undo wrap a source read that way.
 */
#include "client/memory/local_source.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"
#include "contract/raw_value.h"

namespace velto {

namespace {

// The rule phrase of a source read whole.
constexpr const char* kSourceRead = "each copy once, and at most one move and one merge to undo";

// A plain id: 1 to 200 characters without white space inside, trimmed, lower-cased.
std::optional<std::string> plainID(JSONValueRef value) {
  auto id = reading::word(value, 200);
  // Lower-casing makes ids that differ only in letter case compare equal.
  if (id) id = text::lowercased(*id);
  return id;
}

// The name of a computer: 1 to 200 characters, else the name of an unnamed one.
std::string machineName(JSONValueRef value) {
  return reading::trimmedText(value, 200).value_or(std::string(SourcePlace::unnamedMachine));
}

// Leaves `undoable` only on the first of `items`.
template <typename Item>
void onlyFirstUndoable(std::vector<Item>& items) {
  // Starting at 1 leaves an empty or single-item list alone. The first item keeps its own flag, so
  // flags of false, true, true become false, false, false: the mark is not handed on to a later
  // item.
  for (std::size_t i = 1; i < items.size(); ++i) items[i].undoable = false;
}

// Keeps the first of `items` for each key `keyOf` gives, in order; `taken` holds the keys
// already kept elsewhere and gains the kept ones.
template <typename Item, typename KeyOf>
void keepFirstOfEach(std::vector<Item>& items, std::set<std::string>& taken, KeyOf keyOf) {
  // One insert both tests and records the key, since `second` is false for a key already there.
  // With `taken` holding B, the items A, B, A shrink to the first A.
  std::erase_if(items, [&](const Item& item) { return !taken.insert(keyOf(item)).second; });
}

// Tests what LocalSource::read has to establish: no instance id twice among the copies, and at
// most one undoable item in each of the two histories. The set holds views into the source's own
// strings, which outlive it.
bool isReadWhole(const LocalSource& source) {
  std::set<std::string_view> instances;
  for (const SourceCopy& copy : source.copies) {
    if (!instances.insert(copy.connectorInstanceID).second) return false;
  }
  const auto undoable = [](const auto& item) { return item.undoable; };
  return std::count_if(source.moves.begin(), source.moves.end(), undoable) <= 1 &&
         std::count_if(source.merges.begin(), source.merges.end(), undoable) <= 1;
}

}  // namespace

std::optional<SourcePlace> SourcePlace::read(JSONValueRef json) {
  auto deviceID = reading::uuid(json["deviceId"]);
  if (!deviceID) return std::nullopt;
  // Only the device id is required. An unusable instance id is left absent, and here it may be any
  // plain id, whereas a copy needs a UUID.
  return SourcePlace{std::move(*deviceID), machineName(json["machine"]),
                     plainID(json["connectorInstanceId"])};
}

std::optional<SourceCopy> SourceCopy::read(JSONValueRef json) {
  auto instance = reading::uuid(json["connectorInstanceId"]);
  auto deviceID = reading::uuid(json["deviceId"]);
  auto words = reading::trimmedText(json["words"], 300);
  if (!instance || !deviceID || !words) return std::nullopt;
  SourceCopy copy;
  copy.connectorInstanceID = std::move(*instance);
  copy.deviceID = std::move(*deviceID);
  copy.machine = machineName(json["machine"]);
  // Comparing two optionals makes a missing or non-text role simply unequal, so the copy is then
  // not the home.
  copy.isHome = json["role"].string() == std::optional<std::string_view>("home");
  copy.online = reading::flag(json["online"]);
  // The fallback is true, so a copy that says nothing about being current is not counted as behind
  // in LocalSource::read.
  copy.current = reading::flag(json["current"], true);
  copy.behindSince = reading::trimmedText(json["behindSince"], 40);
  copy.words = std::move(*words);
  copy.fix = reading::trimmedText(json["fix"], 500);
  // A tone text that names no known tone becomes quiet; without a text the field keeps the default
  // of its type.
  if (const auto tone = json["tone"].string()) {
    copy.tone = fromRawValue<Tone>(*tone).value_or(Tone::quiet);
  }
  return copy;
}

std::optional<SourceGone> SourceGone::read(JSONValueRef json) {
  auto instance = reading::uuid(json["connectorInstanceId"]);
  auto deviceID = reading::uuid(json["deviceId"]);
  auto words = reading::trimmedText(json["words"], 300);
  if (!instance || !deviceID || !words) return std::nullopt;
  // The values are positional. The instance and device ids are both texts, so swapping them would
  // still compile.
  return SourceGone{std::move(*instance), std::move(*deviceID), machineName(json["machine"]),
                    std::move(*words)};
}

std::optional<SourceMove> SourceMove::read(JSONValueRef json) {
  auto id = reading::uuid(json["id"]);
  auto from = SourcePlace::read(json["from"]);
  auto to = SourcePlace::read(json["to"]);
  auto words = reading::trimmedText(json["words"], 400);
  if (!id || !from || !to || !words) return std::nullopt;
  // The values follow the field order of SourceMove, and `from` and `to` share a type, so an
  // exchange would go unnoticed by the compiler. A move without a usable time is kept with an
  // empty `at`.
  return SourceMove{std::move(*id),
                    reading::trimmedText(json["at"], 40).value_or(std::string()),
                    std::move(*from),
                    std::move(*to),
                    plainID(json["undoes"]),
                    std::move(*words),
                    reading::flag(json["undoable"])};
}

std::optional<SourceMerge> SourceMerge::read(JSONValueRef json) {
  auto id = reading::uuid(json["id"]);
  auto words = reading::trimmedText(json["words"], 400);
  if (!id || !words) return std::nullopt;
  return SourceMerge{std::move(*id), std::move(*words), reading::flag(json["undoable"])};
}

// A computer counts when it holds a copy or is listed among the gone ones. Only the argument is
// lower-cased, so the match relies on stored device ids being in lower case.
bool LocalSource::isOn(std::string_view deviceID) const {
  const std::string wanted = text::lowercased(deviceID);
  return std::any_of(copies.begin(), copies.end(),
                     [&](const SourceCopy& copy) { return copy.deviceID == wanted; }) ||
         std::any_of(gone.begin(), gone.end(),
                     [&](const SourceGone& entry) { return entry.deviceID == wanted; });
}

std::optional<LocalSource> LocalSource::read(JSONValueRef json) {
  auto id = reading::uuid(json["id"]);
  auto name = reading::trimmedText(json["name"], 200);
  auto home = SourcePlace::read(json["home"]);
  auto line = reading::trimmedText(json["line"], 2000);
  // These four are the only fields that can fail the source; what follows falls back to defaults
  // or drops single entries.
  if (!id || !name || !home || !line) return std::nullopt;

  LocalSource source;
  source.id = std::move(*id);
  source.kind = reading::trimmedText(json["kind"], 40).value_or(std::string(defaultKind));
  source.name = std::move(*name);
  source.what = reading::trimmedText(json["what"], 80).value_or(std::string(defaultWhat));
  source.home = std::move(*home);

  // Shared by copies and gone entries, and filled by the copies first, so a copy wins over a gone
  // entry of the same instance. With copies X and Y, gone entries Y and Z shrink to Z.
  std::set<std::string> instances;
  source.copies = reading::records(json["copies"], mostCopies, &SourceCopy::read);
  keepFirstOfEach(source.copies, instances,
                  [](const SourceCopy& copy) { return copy.connectorInstanceID; });
  source.moves = reading::records(json["moves"], mostMoves, &SourceMove::read);
  // Moves and merges each have their own set, so a move and a merge with the same id are both
  // kept.
  std::set<std::string> moveIDs;
  keepFirstOfEach(source.moves, moveIDs, [](const SourceMove& move) { return move.id; });
  onlyFirstUndoable(source.moves);
  source.gone = reading::records(json["gone"], mostCopies, &SourceGone::read);
  keepFirstOfEach(source.gone, instances,
                  [](const SourceGone& entry) { return entry.connectorInstanceID; });
  source.merges = reading::records(json["merges"], mostMoves, &SourceMerge::read);
  std::set<std::string> mergeIDs;
  keepFirstOfEach(source.merges, mergeIDs, [](const SourceMerge& merge) { return merge.id; });
  onlyFirstUndoable(source.merges);

  // The number sent wins, even a 0 beside copies that are not current. Without one, the copies
  // left after removing repeats are counted: current flags of true, false, false give 2.
  const std::int64_t behind =
      json["behind"].intValue().value_or(std::count_if(
          source.copies.begin(), source.copies.end(), [](const SourceCopy& copy) { return !copy.current; }));
  // A negative number sent, such as -3, becomes 0.
  source.behind = std::max<std::int64_t>(behind, 0);
  source.line = std::move(*line);
  source.status = StatusWords::read(json["status"]);

  // The reading above drops what would break this; a failure would be a fault of the reader.
  (void)VELTO_POST(isReadWhole(source), kSourceRead);
  return source;
}

std::optional<SourceHomeMove> SourceHomeMove::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto source = LocalSource::read(json["source"]);
  auto said = reading::trimmedText(json["said"], 2000);
  if (!source || !said) return std::nullopt;
  // The move may be absent: an unusable "move" does not fail the answer, unlike an unusable source
  // or `said`.
  return SourceHomeMove{std::move(*source), SourceMove::read(json["move"]), std::move(*said)};
}

std::optional<SourceMergeUndo> SourceMergeUndo::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto source = LocalSource::read(json["source"]);
  auto said = reading::trimmedText(json["said"], 2000);
  // Both parts are required, so a source that fails its own reading fails the whole answer.
  if (!source || !said) return std::nullopt;
  return SourceMergeUndo{std::move(*source), std::move(*said)};
}

}  // namespace velto
