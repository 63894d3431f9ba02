// The board's fixed texts and the words a board row shows for one item.
#include "client/spaces/board_words.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "client/core/random_uuid.h"
#include "client/core/text.h"
#include "client/core/url_encoding.h"
#include "contract/check.h"

namespace velto {

namespace {

// Builds the texts a board shows: lookups by kind of work, a shortener for long text, and the
// words, face and section derived from one item. The lookups go through needOf(), which searches
// the fixed `needs` table. An item's row comes from line(), which picks its parts by `state`,
// pushes "" for a part it lacks, and lets joined() drop those and put the separator between the
// rest. Free text passes through oneLine() on the way in; names go in raw, so withoutLineBreaks()
// runs over the finished line. Nothing here changes an item, so the methods can be called in any
// order.
constexpr std::string_view kSeparator = " · ";
constexpr std::string_view kEllipsis = "…";

// The result points into the static `needs` table, so it stays valid and nobody frees it. An
// unknown kind gives null, which each caller tests before reading a field.
const BoardWords::Need* needOf(std::string_view kind) {
  const auto found = std::find_if(BoardWords::needs.begin(), BoardWords::needs.end(),
                                  [&](const BoardWords::Need& need) { return need.kind == kind; });
  return found == BoardWords::needs.end() ? nullptr : &*found;
}

bool isBreak(char32_t scalar) { return text::isWhiteSpace(scalar) || text::isNewline(scalar); }

// The pieces of `text` between runs of white space and line breaks.
std::vector<std::string_view> piecesOf(std::string_view text) {
  // The pieces are views into `text` and own nothing; the caller keeps the text alive while it
  // uses them.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  bool inPiece = false;
  const text::Scalars scalars(text);
  for (auto it = scalars.begin(); it != scalars.end(); ++it) {
    if (isBreak(*it)) {
      // Only the first break after a piece stores it, so a run of breaks yields no empty pieces.
      // In " ab  cd" the piece starts at 1 and the break at 3 stores "ab"; the break at 4 stores
      // nothing.
      if (inPiece) pieces.push_back(text.substr(start, it.offset() - start));
      inPiece = false;
    } else if (!inPiece) {
      start = it.offset();
      inPiece = true;
    }
  }
  // A piece that runs to the end meets no break, so it is stored here.
  if (inPiece) pieces.push_back(text.substr(start));
  return pieces;
}

bool holdsLineBreak(std::string_view text) {
  for (const char32_t scalar : text::Scalars(text)) {
    if (text::isNewline(scalar)) return true;
  }
  return false;
}

// `text` with each line break (CR LF counting as one) turned into a space. Names and
// references come from the server as sent and may hold one; a row's line stays one line.
std::string withoutLineBreaks(std::string text) {
  if (!holdsLineBreak(text)) return text;
  std::string out;
  out.reserve(text.size());
  const text::Scalars scalars(text);
  char32_t previous = 0;
  for (auto it = scalars.begin(); it != scalars.end(); ++it) {
    const std::size_t length = text::decodeScalar(text, it.offset()).length;
    if (text::isNewline(*it)) {
      // A line feed straight after a carriage return adds nothing, because the carriage return
      // already gave the space: "a\r\nb" becomes "a b", while "a\n\nb" keeps two spaces.
      if (!(previous == U'\r' && *it == U'\n')) out += ' ';
    } else {
      // Copies the scalar's own bytes from the source, so nothing has to be encoded again.
      out.append(text, it.offset(), length);
    }
    previous = *it;
  }
  return out;
}

// The first word of a name; the whole name when it has no word.
std::string firstWord(const std::string& name) {
  const auto pieces = piecesOf(name);
  return pieces.empty() ? name : std::string(pieces.front());
}

// Empty parts are skipped with their separator, so callers may push "" for something absent: "a",
// "", "b" gives "a · b".
std::string joined(const std::vector<std::string>& parts) {
  std::string line;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!line.empty()) line += kSeparator;
    line += part;
  }
  return line;
}

// Divisions round down, and hours run on to 48, so the day count starts at 2 and needs no
// singular: 59 gives "59 min", 60 "1 h", 2879 "47 h" and 2880 "2 days". A negative count, from a
// time later than now, reads "just now".
std::string timeWords(std::int64_t minutes) {
  if (minutes < 1) return "just now";
  if (minutes < 60) return std::to_string(minutes) + " min";
  if (minutes < 2880) return std::to_string(minutes / 60) + " h";
  return std::to_string(minutes / 1440) + " days";
}

}  // namespace

bool BoardWords::isNeed(std::string_view kind) { return needOf(kind) != nullptr; }

std::string BoardWords::label(std::string_view kind) {
  const Need* need = needOf(kind);
  return std::string(need ? need->label : kind);
}

std::optional<std::string> BoardWords::needsWords(std::string_view kind) {
  const Need* need = needOf(kind);
  // None covers two cases: a kind outside the table, and a known kind with no such words, such as
  // "answer".
  if (need == nullptr || !need->needsWords) return std::nullopt;
  return std::string(*need->needsWords);
}

std::optional<std::string> BoardWords::fact(std::string_view kind) {
  const Need* need = needOf(kind);
  if (need == nullptr || !need->fact) return std::nullopt;
  return std::string(*need->fact);
}

// Tests only for the two states that forbid a move, so a state not named here counts as movable.
bool BoardWords::movable(const BoardItem& item) {
  return item.state != "done" && item.state != "needs_person";
}

std::string BoardWords::moveHref(std::string_view space, std::string_view item) {
  VELTO_PRE(!space.empty() && !item.empty(), "a space and an item");
  return "/spaces/" + percentEncodePathSegment(space) +
         "/board?item=" + percentEncodeQueryComponent(item) + "&move=1";
}

std::string BoardWords::oneLine(std::string_view text, std::size_t limit) {
  std::string line;
  for (const std::string_view piece : piecesOf(text)) {
    if (!line.empty()) line += ' ';
    line += piece;
  }
  // The limit counts characters, not bytes, and a line of exactly `limit` characters is returned
  // whole.
  if (text::characterCount(line) <= limit) return line;
  std::string cut(text::prefixCharacters(line, limit));
  // Drops the word the cut may have split: "one two three" with limit 9 is first "one two t", then
  // "one two", and ends as "one two…". A single long word has no space and stays cut at the limit.
  if (const auto space = cut.rfind(' '); space != std::string::npos) cut.resize(space);
  cut += kEllipsis;
  // The ellipsis is added after the cut, so the result may be one character over `limit`.
  VELTO_POST(!holdsLineBreak(cut) && text::characterCount(cut) <= limit + 1, "one short line");
  return cut;
}

std::string BoardWords::key() {
  std::string uuid = randomUUID();
  std::transform(uuid.begin(), uuid.end(), uuid.begin(), [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return "app:" + uuid;
}

// ---- The words of one item.

std::optional<std::string> BoardItem::idleWords(Date now) const {
  // Without `idleSince` there are no words, even for the question and approval states, whose texts
  // show no time.
  if (state != "held" || !idleSince) return std::nullopt;
  // The cast drops the part minute: 119 seconds count as 1.
  const auto minutes =
      std::chrono::duration_cast<std::chrono::minutes>(now - *idleSince).count();
  std::optional<std::string> words;
  if (idleState == "idle") {
    words = "Idle · " + timeWords(minutes);
  } else if (idleState == "needs_input") {
    words = "Has a question where it runs";
  } else if (idleState == "needs_approval") {
    words = "Needs your approval where it runs";
  }
  VELTO_POST(!words || !words->empty(), "words or none");
  return words;
}

std::optional<std::string> BoardItem::streamLead(bool nested) const {
  if (!stream) return std::nullopt;
  std::string lead;
  // The parent's title is added only for a row that is not nested and has one; otherwise its
  // reference stands alone.
  if (!parentRef) {
    lead = "Agent of a session";
  } else if (nested || !parentTitle) {
    lead = "Agent of " + *parentRef;
  } else {
    lead = "Agent of " + *parentRef + " " + BoardWords::oneLine(*parentTitle, 60);
  }
  // oneLine() has already flattened the title, but the reference was added as it came and may hold
  // a line break.
  lead = withoutLineBreaks(std::move(lead));
  VELTO_POST(!lead.empty() && !holdsLineBreak(lead), "one short line");
  return lead;
}

// The first match wins: a face already set, the holder, the accountable person, then whoever put
// the item there. A missing name falls through, so a held item without `holderName` shows who put
// it on the board.
BoardFace BoardItem::rowFace() const {
  if (face) return *face;
  if ((state == "held" || state == "asking") && holderName) {
    return BoardFace::make(std::nullopt, *holderName, false,
                           holderAgentName ? std::optional<std::string>("agent") : std::nullopt,
                           std::nullopt);
  }
  if (state == "needs_person" && accountableName) {
    return BoardFace::make(std::nullopt, *accountableName, waitsOnYou, std::nullopt,
                           std::nullopt);
  }
  return BoardFace::make(std::nullopt, putByName.value_or("Someone"), false,
                         putByAgentName ? std::optional<std::string>("agent") : std::nullopt,
                         std::nullopt);
}

std::string_view BoardItem::section() const {
  if (state == "done") return BoardWords::done;
  if (state == "needs_person" || state == "asking") return BoardWords::waiting;
  if (state == "held") return BoardWords::now;
  // Takes each remaining state, including an open item whose `ready` is false.
  return BoardWords::ready;
}

bool BoardItem::takeable() const { return state == "open" && ready; }

std::optional<std::string> BoardItem::waitsOn() const {
  if ((state != "needs_person" && state != "asking") || waitsOnYou) return std::nullopt;
  // A request to take an item waits on its present holder; an item that needs a person waits on
  // the accountable one.
  const auto& name = state == "needs_person" ? accountableName : holderName;
  return name ? firstWord(*name) : std::string("a person");
}

std::optional<std::string> BoardItem::holder() const {
  if (state != "held" && state != "asking") return std::nullopt;
  if (holderAgentName && holderName) return *holderAgentName + " · for " + firstWord(*holderName);
  if (holderAgentName) return holderAgentName;
  return holderName;
}

// True exactly when holder() gives a value; the two conditions have to change together.
bool BoardItem::held() const {
  return (state == "held" || state == "asking") && (holderAgentName || holderName);
}

std::string BoardItem::line() const { return line(std::chrono::system_clock::now()); }

std::string BoardItem::line(Date now) const {
  const std::string need = BoardWords::needsWords(needs).value_or("");
  std::vector<std::string> parts;
  if (state == "held") {
    parts.push_back(idleWords(now).value_or(""));
    parts.push_back(blocker ? "Blocked: " + BoardWords::oneLine(*blocker, 80) : "");
    parts.push_back(holder().value_or(""));
    // Progress shows only when nothing blocks the item, so the two never share a row.
    parts.push_back(!blocker && progress ? BoardWords::oneLine(*progress, 80) : "");
  } else if (state == "asking") {
    parts.push_back(holderAgentName.value_or(holderName.value_or("Someone")) +
                    " wants to take it");
    parts.push_back(need);
  } else if (state == "needs_person") {
    if (blocker) {
      parts.push_back(std::string(asked ? "Asked" : "Blocked") + ": " +
                      BoardWords::oneLine(*blocker, 80));
    } else if (lapses >= 2) {
      // Reached only without a blocker. A single lapse is not mentioned and gets the general text
      // below.
      parts.push_back("Agents dropped it " + std::to_string(lapses) + " times");
    } else {
      parts.push_back("Put back for a person to look at");
    }
    parts.push_back(need);
  } else if (state == "done") {
    parts.push_back(lastWhat == "completed" && lastAgentName ? *lastAgentName : "");
    if (!evidence.empty()) {
      std::vector<std::string> lines;
      // At most two pieces of evidence are shown, each shortened on its own.
      for (std::size_t i = 0; i < evidence.size() && i < 2; ++i) {
        lines.push_back(BoardWords::oneLine(evidence[i], 60));
      }
      parts.push_back(joined(lines));
    } else if (outcome) {
      parts.push_back(BoardWords::oneLine(*outcome, 120));
    } else {
      parts.push_back(std::string(BoardWords::done));
    }
  } else if (state == "open" && lapses >= 1) {
    // The agent is named only if the lapse is the last thing that happened; otherwise
    // `lastAgentName` may belong to another event.
    parts.push_back(lastWhat == "lapsed" && lastAgentName ? "Dropped by " + *lastAgentName
                                                          : "Dropped");
    parts.push_back(triesLeft == 1 ? "1 try left" : std::to_string(triesLeft) + " tries left");
    parts.push_back(progress ? "last: " + BoardWords::oneLine(*progress, 60) : "");
  } else {
    // Covers open items that never lapsed and any state not named above. A ready item whose
    // `needs` is "memory", put by "Jane Doe", reads "needs Memory · Put here by Jane".
    std::string who;
    if (putByAgentName) {
      who = *putByAgentName;
    } else if (putByName) {
      who = firstWord(*putByName);
    }
    parts.push_back(ready       ? ""
                    : isBlocked ? "Waits on other items first"
                                : "For someone else in this space");
    parts.push_back(need);
    parts.push_back(who.empty() ? "" : "Put here by " + who);
  }
  std::string result = withoutLineBreaks(joined(parts));
  // A ready item with no need words and no known author has only empty parts, so the row falls
  // back to the section title.
  if (result.empty()) result = BoardWords::ready;
  VELTO_POST(!holdsLineBreak(result), "one line");
  return result;
}

}  // namespace velto
