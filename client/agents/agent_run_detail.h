// AgentRunDetail: one run as the run show tool gives it: the run, what came in for it to deal
// with (AgentRunOccurrence), its items (AgentRunItem), its report (AgentRunReport), a page of
// what it changed (AgentEffect), how to open and follow it, its log, and the board item it
// works on (AgentRunBoardItem); and the answer of undoing an effect (AgentUndo).
//
// Not the operations (AgentsAPI::run, liveRun, cancel, undo) nor the run record itself
// (AgentRun).
#ifndef VELTO_CLIENT_AGENTS_AGENT_RUN_DETAIL_H_
#define VELTO_CLIENT_AGENTS_AGENT_RUN_DETAIL_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/agents/agent_run.h"
#include "client/agents/agent_run_computer_use.h"
#include "client/agents/agent_run_filed.h"
#include "client/agents/agent_run_live.h"
#include "client/agents/agent_run_open.h"
#include "client/agents/run_log.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/spaces/board_item.h"

namespace velto {

// What came in for a run to deal with. A value identified by `id`; equality member by member.
struct AgentRunOccurrence {
  std::string id;
  // The kind of source it came from; not empty.
  std::string sourceKind;
  std::optional<std::string> body;
  // Who it came from, for showing, and what kind of caller that is.
  std::optional<std::string> from;
  std::optional<std::string> fromKind;
  // "delivered" when the server names none.
  std::string state;
  std::optional<std::string> disposition;
  std::optional<std::string> handling;
  // The time as the caller's side shows it.
  std::optional<std::string> localTime;
  std::optional<Date> dueAt;

  // The occurrence of a non-empty object with a non-empty string "occurrenceId" (else "id")
  // and "sourceKind"; none otherwise. "body" trimmed (blank is none); `from` is the
  // "caller"'s "display", else "label" (trimmed; the first that is a string decides, blank
  // gives none), else "@" and its "slug"; `fromKind` its "kind"; "state" as sent, else
  // "delivered"; "local"'s "time", else its "display"; "dueAt" a time.
  [[nodiscard]] static std::optional<AgentRunOccurrence> read(JSONValueRef value);

  friend bool operator==(const AgentRunOccurrence&, const AgentRunOccurrence&) = default;
};

// One item of a run. A value identified by `id`; equality member by member.
struct AgentRunItem {
  std::string id;
  // Trimmed; not blank.
  std::string title;
  std::optional<std::string> kind;
  std::optional<std::string> body;

  // The item of a non-empty object with a non-empty string "itemId" (else "id") and a
  // non-blank string "title" (trimmed); "kind" as sent, "body" trimmed (blank is none).
  [[nodiscard]] static std::optional<AgentRunItem> read(JSONValueRef value);

  friend bool operator==(const AgentRunItem&, const AgentRunItem&) = default;
};

// A run's report: at least one of the two. A value; equality member by member.
struct AgentRunReport {
  std::optional<std::string> outcome;
  std::optional<std::string> markdown;

  // A non-blank string is the markdown (trimmed); an object gives "outcome" and "markdown"
  // trimmed, blank ones none. None when nothing is left, and for every other kind.
  [[nodiscard]] static std::optional<AgentRunReport> read(JSONValueRef value);

  friend bool operator==(const AgentRunReport&, const AgentRunReport&) = default;
};

// One thing a run changed. A value identified by `id`; equality member by member.
struct AgentEffect {
  std::string id;
  // "other" when the server names none.
  std::string kind;
  std::string summary;
  // What the effect was done to.
  std::optional<std::string> target;
  std::optional<Date> at;
  // The id that undoes the effect; none when it cannot be undone.
  std::optional<std::string> undoID;

  // The effect of a non-empty object with a non-empty string "effectId" (else "id"). "kind"
  // as sent, else "other"; "summary" trimmed, else the kind with "_" as spaces; "target" as
  // sent; `at` from "occurredAt" when it is a string, else "at"; `undoID` the "undo"'s
  // "decisionId", else the id when "undoable" is true.
  [[nodiscard]] static std::optional<AgentEffect> read(JSONValueRef value);

  friend bool operator==(const AgentEffect&, const AgentEffect&) = default;
};

// The space board item a run works on. A value; equality member by member.
struct AgentRunBoardItem {
  // The item's space: 26 characters that SpacesAPI::isID accepts.
  std::string spaceID;
  // Whether the item is on the person's own board.
  bool personal = false;
  BoardItem item;

  // The board item of a non-empty object whose "spaceId" is such a string and whose "item"
  // reads (BoardItem::read); "personal" a boolean, else false.
  [[nodiscard]] static std::optional<AgentRunBoardItem> read(JSONValueRef value);

  friend bool operator==(const AgentRunBoardItem&, const AgentRunBoardItem&) = default;
};

// One run in detail. A value; equality member by member; safe to share between threads.
struct AgentRunDetail {
  AgentRun run;
  std::vector<AgentRunOccurrence> occurrences;
  std::vector<AgentRunItem> items;
  // How many proposals the run holds.
  std::int64_t questions = 0;
  std::optional<AgentRunReport> report;
  // One page of what the run changed, in answer order.
  std::vector<AgentEffect> effects;
  // The cursor of the next page of effects, kept only when AgentsAPI::run takes it back.
  std::optional<std::string> effectsCursor;
  // The server's receipt of the run's start, unchanged.
  std::optional<JSONValue> startReceipt;
  std::optional<AgentRunOpen> open;
  AgentRunLive live;
  std::optional<AgentRunComputerUse> computerUse;
  // Trimmed, 1 to maxSummary characters.
  std::optional<std::string> summary;
  // None when the answer has no list of filed mail.
  std::optional<std::vector<AgentRunFiled>> filed;
  std::optional<RunLog> log;
  std::optional<AgentRunBoardItem> boardItem;

  // The longest summary kept; a longer one is cut.
  static constexpr std::size_t maxSummary = 600;
  // The longest effects cursor a run call takes back.
  static constexpr std::size_t maxCursor = 500;

  friend bool operator==(const AgentRunDetail&, const AgentRunDetail&) = default;
};

// Decodes a run show answer: an object with "run" (the run object; its "cycle", when
// present, is the run record). Fails when "run" is missing or names no run ("a run names its
// id"), when "effects" is present and not an array, and when "effectsCursor" is present and
// not a string; everything else is read leniently, and a member that is null counts as
// missing. A cursor over maxCursor characters (or empty) is dropped, which ends the paging.
// Never encoded.
template <>
struct StoredCoding<AgentRunDetail> {
  static AgentRunDetail decode(const JSONValue& value, StoredPath& path);
};

// The answer of undoing an effect. A value; equality member by member.
struct AgentUndo {
  bool reversed = false;
  // The server's words about it.
  std::optional<std::string> note;

  friend bool operator==(const AgentUndo&, const AgentUndo&) = default;
};

VELTO_STORED_FIELDS(AgentUndo, reversed, note)

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_RUN_DETAIL_H_
