/*
 * Turns answer JSON into board items and faces, orders items into rows and makes copies in another
 * state. Reading first checks the few members an item cannot do without, then fills in the rest
 * one by one, leaving out what is unusable. Row placing relies on reading having lowercased the
 * parent id. It works over the whole list in passes, finding which items are streams, then which
 * of them may nest, and only then emitting rows, because each pass needs the finished result of
 * the one before.
 */
#include "client/spaces/board_item.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

using reading::count;
using reading::flag;
using reading::sentText;
using reading::time;
using reading::uuidAsSent;

constexpr std::size_t kMaxEvidence = 10;

// The limit counts lines kept, not elements seen, so blank or overlong elements take up none of
// the 10 places.
std::vector<std::string> evidenceOf(JSONValueRef value) {
  std::vector<std::string> lines;
  for (const JSONValue& item : reading::items(value)) {
    if (lines.size() == kMaxEvidence) break;
    if (auto line = sentText(item, 2000)) lines.push_back(std::move(*line));
  }
  return lines;
}

bool isIdleState(std::string_view state) {
  return std::find(BoardItem::idleStates.begin(), BoardItem::idleStates.end(), state) !=
         BoardItem::idleStates.end();
}

}  // namespace

bool BoardFace::isKind(std::string_view kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

BoardFace BoardFace::make(std::optional<std::string> userID, std::string name, bool you,
                          std::optional<std::string> kind,
                          std::optional<PersonPicture> picture) {
  VELTO_PRE(!text::trimmed(name).empty() && (!kind || isKind(*kind)),
            "a named person, and a kind the row draws");
  // BoardFace::read hands the id over in the case it was sent, so this is where the lower-case
  // rule of userID is kept.
  if (userID) userID = text::lowercased(*userID);
  return BoardFace{std::move(userID), std::move(name), you, std::move(kind),
                   std::move(picture)};
}

std::optional<BoardFace> BoardFace::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto name = sentText(json["name"], 400);
  if (!name) return std::nullopt;
  std::optional<std::string> kind;
  if (const auto given = json["kind"].string()) {
    // Mapping to a known kind here keeps make's precondition. The match is case-sensitive, so
    // "Velto" also becomes "agent".
    kind = isKind(*given) ? std::string(*given) : std::string("agent");
  }
  return make(uuidAsSent(json["user"]), std::move(*name), flag(json["you"]), std::move(kind),
              PersonPicture::read(json["picture"]));
}

std::optional<BoardItem> BoardItem::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto id = uuidAsSent(json["id"]);
  const auto number = reading::whole(json["number"]);
  auto title = sentText(json["title"], 300);
  auto needs = sentText(json["needs"], 40);
  auto state = sentText(json["state"], 40);
  // The dereferences below rely on this check. It tests presence only, so an item numbered 0 is
  // kept.
  if (!id || !number || !title || !needs || !state) return std::nullopt;

  BoardItem item;
  item.id = std::move(*id);
  item.number = *number;
  item.title = std::move(*title);
  item.why = sentText(json["why"], 4000);
  item.needs = std::move(*needs);
  item.repository = sentText(json["repository"], 1024);
  item.state = std::move(*state);
  item.ready = flag(json["ready"]);
  item.isBlocked = flag(json["isBlocked"]);
  const JSONValueRef holder = json["holder"];
  item.holderName = sentText(holder["name"], 400);
  item.putByName = sentText(json["putBy"]["name"], 400);
  item.putByAgentName = sentText(json["putByAgent"]["name"], 400);
  item.lapses = count(json["lapses"]);
  item.waitsOnYou = flag(json["waitsOnYou"]);
  item.holderAgentName = sentText(holder["agentName"], 400);
  item.accountableName = sentText(json["accountable"]["name"], 400);
  item.epoch = json["epoch"].intValue();
  item.leaseUntil = time(json["leaseUntil"]);
  item.progress = sentText(json["progress"], 4000);
  item.blocker = sentText(json["blocker"], 4000);
  item.outcome = sentText(json["outcome"], 20000);
  item.evidence = evidenceOf(json["evidence"]);
  item.waitingWhy = sentText(json["waitingWhy"], 2000);
  item.holderRun = uuidAsSent(holder["run"]);
  // Tests item.state because `state` was moved from above. An "asked" flag sent with the state
  // "held" reads as false.
  item.asked = item.state == "needs_person" && flag(json["asked"]);
  item.inYourHands = flag(json["inYourHands"]);
  item.triesLeft = count(json["triesLeft"]);
  const JSONValueRef last = json["lastEvent"];
  item.lastWhat = sentText(last["what"], 40);
  item.lastAgentName = sentText(last["agentName"], 400);
  item.doneAt = time(json["doneAt"]);
  item.face = BoardFace::read(json["face"]);
  const JSONValueRef work = json["work"];
  item.stream = flag(work["stream"]);
  const JSONValueRef parent = work["parent"];
  // Lower case lets withStreams look this id up among the lowercased item ids; item.id itself
  // keeps the case it was sent in.
  item.parentItem = reading::lowercasedUUIDAsSent(parent["item"]);
  item.parentRef = sentText(parent["ref"], 20);
  item.parentTitle = sentText(parent["title"], 300);
  const JSONValueRef idle = json["idle"];
  // An unknown state word is dropped without touching idleSince, which is read on its own.
  if (auto idleState = sentText(idle["state"], 20); idleState && isIdleState(*idleState)) {
    item.idleState = std::move(idleState);
  }
  item.idleSince = time(idle["since"]);
  return item;
}

std::vector<BoardItem::Placed> BoardItem::withStreams(const std::vector<BoardItem>& items) {
  // Runs parallel to `items`: lowered[i] is the id of items[i] in the form that parent ids are
  // compared in.
  std::vector<std::string> lowered;
  lowered.reserve(items.size());
  for (const BoardItem& item : items) lowered.push_back(text::lowercased(item.id));
  const std::unordered_set<std::string> ids(lowered.begin(), lowered.end());

  // Whether an item works for another item on the board (not itself).
  std::vector<bool> streamOfOther(items.size());
  std::unordered_set<std::string> streamIDs;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& parent = items[i].parentItem;
    streamOfOther[i] = parent && ids.contains(*parent) && *parent != lowered[i];
    if (streamOfOther[i]) streamIDs.insert(lowered[i]);
  }
  // Nesting has one level: an item goes under its parent only when that parent is not
  // itself a stream of another item; otherwise it stays at the top level, so no row is lost.
  std::vector<bool> nested(items.size());
  // This needs its own pass, since a parent later in the list may turn out to be a stream itself.
  // With B working for A and C for B, B nests under A and C stays at the top level; two items that
  // name each other both stay at the top level.
  for (std::size_t i = 0; i < items.size(); ++i) {
    nested[i] = streamOfOther[i] && !streamIDs.contains(*items[i].parentItem);
  }

  std::vector<Placed> rows;
  rows.reserve(items.size());
  std::vector<bool> placed(items.size());
  // Top-level rows keep the order of `items`, and each pulls its streams in behind it. The inner
  // scan covers the whole list because a stream may stand before its parent: S, X, A with S
  // working for A gives X, A, S.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (nested[i]) continue;
    rows.push_back(Placed{items[i], false});
    placed[i] = true;
    for (std::size_t j = 0; j < items.size(); ++j) {
      if (!nested[j] || placed[j] || items[j].id == items[i].id ||
          *items[j].parentItem != lowered[i]) {
        continue;
      }
      rows.push_back(Placed{items[j], true});
      placed[j] = true;
    }
  }
  // Items whose parent id is shared with another item (ids differing only in case) are
  // placed under the first of them; any item still left goes at the end.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!placed[i]) rows.push_back(Placed{items[i], false});
  }
  VELTO_POST(rows.size() == items.size(), "every item once");
  return rows;
}

BoardItem BoardItem::withState(std::string state) const {
  VELTO_PRE(!state.empty(), "a target board state");
  BoardItem copy = *this;
  // Must come before the next line, which moves `state` away. Asking for "open" on a blocked item
  // gives a copy that is not ready.
  copy.ready = state == "open" && !isBlocked;
  copy.state = std::move(state);
  return copy;
}

}  // namespace velto
