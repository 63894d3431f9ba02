// BoardItem: one work item on the board of a space or of the person's own space, its lenient
// reader, the face a board row shows (BoardFace), the placing of stream items under the item
// they work for, a copy in another state, and the words a row shows for it.
//
// Not the board's pages, detail and questions (space_board_page.h, board_item_detail.h) nor
// the fixed texts of the board (board_words.h). Nothing here is stored or fetched.
#ifndef VELTO_CLIENT_SPACES_BOARD_ITEM_H_
#define VELTO_CLIENT_SPACES_BOARD_ITEM_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/people/person_picture.h"

namespace velto {

// The person or agent a board row shows. A value; equality member by member; safe to share
// between threads.
struct BoardFace {
  // The person's Core id, always lower case.
  std::optional<std::string> userID;
  // The name shown.
  std::string name;
  // The face is the signed-in person.
  bool you = false;
  // What draws the face, one of `kinds`; none for a person.
  std::optional<std::string> kind;
  std::optional<PersonPicture> picture;

  // What can draw a face: the person's own Velto, a session, an agent.
  static constexpr std::array<std::string_view, 3> kinds{"velto", "session", "agent"};
  [[nodiscard]] static bool isKind(std::string_view kind);

  // A face with `userID` lowercased and the other fields as given. Precondition "a named
  // person, and a kind the row draws" (the trimmed name is not empty, the kind is none or
  // one of `kinds`) is reported when broken; the face is made all the same.
  [[nodiscard]] static BoardFace make(std::optional<std::string> userID, std::string name,
                                      bool you, std::optional<std::string> kind,
                                      std::optional<PersonPicture> picture);

  // The face of a non-empty object whose "name" is a string, not blank, of at most 400
  // characters (kept as sent). A "kind" string outside `kinds` reads as "agent"; a "kind"
  // of another JSON kind gives no kind. "user" is kept lowercased when it is a UUID.
  [[nodiscard]] static std::optional<BoardFace> read(JSONValueRef json);

  friend bool operator==(const BoardFace&, const BoardFace&) = default;
};

// One work item on a board. A value; equality member by member; safe to share between
// threads. Texts are kept exactly as sent (never trimmed or cut), except `parentItem`,
// which is lowercased. Lengths are in characters.
struct BoardItem {
  // One row of a board once streams are placed (defined below).
  struct Placed;

  // A UUID, case as sent.
  std::string id;
  // The item's number on its board; not negative.
  std::int64_t number = 0;
  // 1 to 300 characters.
  std::string title;
  std::optional<std::string> why;
  // The kind of work the item needs (see BoardWords::needs); any other value as sent.
  std::string needs;
  std::optional<std::string> repository;
  // "open", "held", "asking", "needs_person", "done", or another state read as sent.
  std::string state;
  // The item may be taken now.
  bool ready = false;
  // The item waits on other items first.
  bool isBlocked = false;
  // The person who holds the item.
  std::optional<std::string> holderName;
  // Who put the item on the board: a person, an agent.
  std::optional<std::string> putByName;
  std::optional<std::string> putByAgentName;
  // How many times holders dropped the item; not negative.
  std::int64_t lapses = 0;
  // The person waited on is the signed-in person.
  bool waitsOnYou = false;
  // The agent doing the work.
  std::optional<std::string> holderAgentName;
  // The person answerable for the item.
  std::optional<std::string> accountableName;
  std::optional<std::int64_t> epoch;
  std::optional<Date> leaseUntil;
  std::optional<std::string> progress;
  std::optional<std::string> blocker;
  std::optional<std::string> outcome;
  // At most 10 lines, each of at most 2,000 characters.
  std::vector<std::string> evidence;
  std::optional<std::string> waitingWhy;
  // The run doing the work: a UUID, case as sent.
  std::optional<std::string> holderRun;
  // The blocker is a question the holder asked; only ever true in state "needs_person".
  bool asked = false;
  bool inYourHands = false;
  // The tries left after drops; not negative.
  std::int64_t triesLeft = 0;
  // The kind of the item's last event ("completed", "lapsed", ...) and its agent.
  std::optional<std::string> lastWhat;
  std::optional<std::string> lastAgentName;
  std::optional<Date> doneAt;
  std::optional<BoardFace> face;
  // The item is the work of an agent for another item or for a session.
  bool stream = false;
  // The item this stream works for: a lowercased UUID, its short reference, its title.
  std::optional<std::string> parentItem;
  std::optional<std::string> parentRef;
  std::optional<std::string> parentTitle;
  // How the work of a held item stands where it runs: one of `idleStates`, and since when.
  std::optional<std::string> idleState;
  std::optional<Date> idleSince;

  // Idle, waiting for an answer, waiting for an approval.
  static constexpr std::array<std::string_view, 3> idleStates{"idle", "needs_input",
                                                              "needs_approval"};

  // The item of a non-empty JSON object with a UUID "id", a whole non-negative "number",
  // and "title", "needs" and "state" of at most 300, 40 and 40 characters, none of them
  // blank; none otherwise. No other member can make the read fail.
  [[nodiscard]] static std::optional<BoardItem> read(JSONValueRef json);

  // The rows of a board in display order: each item at the top level, right followed by the
  // streams that work for it (nested). A stream whose parent is not on the board, is the
  // item itself, or is itself a stream placed under a third item stays at the top level
  // where it stands, so every item appears exactly once.
  [[nodiscard]] static std::vector<Placed> withStreams(const std::vector<BoardItem>& items);

  // A copy in `state`, ready exactly when the state is "open" and the item is not blocked.
  // Precondition "a target board state" (not empty) is reported; the copy is made anyway.
  [[nodiscard]] BoardItem withState(std::string state) const;

  // ---- The words a row shows for the item (board_words.cpp).

  // The one-line status under the item's title; never empty, no line break. Idle words
  // are taken at the system clock's time.
  [[nodiscard]] std::string line() const;
  // As line(), with the idle words taken at `now`.
  [[nodiscard]] std::string line(Date now) const;
  // How the work of a held item stands where it runs ("Idle · 5 min"); none unless the item
  // is held and idle since a known time.
  [[nodiscard]] std::optional<std::string> idleWords(Date now) const;
  // The lead words of a stream item ("Agent of #12 Fix the build"); none for other items.
  [[nodiscard]] std::optional<std::string> streamLead(bool nested) const;
  // The face the row shows: the item's own, its holder's, the person answerable, or whoever
  // put it on the board ("Someone" when nobody is named).
  [[nodiscard]] BoardFace rowFace() const;
  // One of the four section titles of BoardWords::sections.
  [[nodiscard]] std::string_view section() const;
  // The item is open and ready.
  [[nodiscard]] bool takeable() const;
  // The first name of the person a "needs_person" or "asking" item waits on ("a person" when
  // unnamed); none when it waits on the signed-in person or on nobody.
  [[nodiscard]] std::optional<std::string> waitsOn() const;
  // Who holds a "held" or "asking" item: the agent, "for" the person's first name.
  [[nodiscard]] std::optional<std::string> holder() const;
  // A "held" or "asking" item with a holding agent or person.
  [[nodiscard]] bool held() const;

  friend bool operator==(const BoardItem&, const BoardItem&) = default;
};

// One row of a board once streams are placed: the item, and whether it sits under the item
// it works for. A value; equality member by member.
struct BoardItem::Placed {
  // The item's `id`.
  [[nodiscard]] const std::string& id() const& { return item.id; }
  const std::string& id() const&& = delete;  // would dangle

  BoardItem item;
  bool nested = false;

  friend bool operator==(const Placed&, const Placed&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_BOARD_ITEM_H_
