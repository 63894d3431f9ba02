/*
 * Turns the answer about one run into a detail record, using small readers that give none for an
 * element they cannot use. Decoding fails when the run is missing or has no id, or when the
 * effects or their cursor have the wrong kind; other members that do not read are left out.
 * Several facts may sit at the top of the answer, in the run object or in its cycle, and the order
 * in which these places are tried differs by member.
 */
#include "client/agents/agent_run_detail.h"

#include <algorithm>
#include <utility>

#include "client/agents/agent_time.h"
#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {
namespace {

// The most occurrences, items and effects read from one answer.
constexpr std::int64_t kListBound = 1000;
// Required of a space id in addition to SpacesAPI::isID, and counted in characters, not bytes.
constexpr std::size_t kSpaceIDLength = 26;

// A non-empty string as sent.
std::optional<std::string> filled(JSONValueRef value) {
  const auto text = value.string();
  if (!text || text->empty()) return std::nullopt;
  return std::string(*text);
}

// The member `first` when it is a string, else `second`; none unless that is a non-empty string.
std::optional<std::string> idOf(JSONValueRef value, std::string_view first, std::string_view second) {
  // The kind of `first` decides, not its content: {"itemId": "", "id": "i7"} gives none, while
  // {"itemId": 4, "id": "i7"} gives "i7".
  if (value[first].string()) return filled(value[first]);
  return filled(value[second]);
}

// A string trimmed; none when blank or not a string.
std::optional<std::string> trimmedOrNone(JSONValueRef value) { return reading::trimmedText(value); }

std::optional<std::string> asSent(JSONValueRef value) { return reading::string(value); }

// The member under `key`, absent when missing or null.
JSONValueRef present(JSONValueRef object, std::string_view key) {
  // Makes null look absent, so that callers can test the result as a condition and move on to
  // their next place.
  const JSONValueRef member = object[key];
  return member.isNull() ? JSONValueRef() : member;
}

std::optional<std::string> fromOf(JSONValueRef caller) {
  for (const std::string_view key : {"display", "label"}) {
    if (caller[key].string()) return trimmedOrNone(caller[key]);
  }
  if (const auto slug = caller["slug"].string()) {
    // The "@" is added before trimming, so blanks after the slug go but blanks before it stay:
    // "ana " gives "@ana".
    std::string at = "@";
    at += *slug;
    const std::string_view shown = text::trimmed(at);
    return shown.empty() ? std::nullopt : std::optional<std::string>(shown);
  }
  return std::nullopt;
}

}  // namespace

std::optional<AgentRunOccurrence> AgentRunOccurrence::read(JSONValueRef value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  auto id = idOf(value, "occurrenceId", "id");
  auto sourceKind = filled(value["sourceKind"]);
  if (!id || !sourceKind) return std::nullopt;
  const JSONValueRef caller = value["caller"];
  const JSONValueRef local = value["local"];
  // The values are matched to fields by position. Many neighbours are optional strings, so two
  // swapped lines would still compile; keep the order of the declaration.
  return AgentRunOccurrence{std::move(*id),
                            std::move(*sourceKind),
                            trimmedOrNone(value["body"]),
                            fromOf(caller),
                            asSent(caller["kind"]),
                            asSent(value["state"]).value_or("delivered"),
                            asSent(value["disposition"]),
                            asSent(value["handling"]),
                            local["time"].string() ? asSent(local["time"]) : asSent(local["display"]),
                            agents_internal::agentTimeOf(value["dueAt"])};
}

std::optional<AgentRunItem> AgentRunItem::read(JSONValueRef value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  auto id = idOf(value, "itemId", "id");
  auto title = trimmedOrNone(value["title"]);
  if (!id || !title) return std::nullopt;
  return AgentRunItem{std::move(*id), std::move(*title), asSent(value["kind"]), trimmedOrNone(value["body"])};
}

std::optional<AgentRunReport> AgentRunReport::read(JSONValueRef value) {
  // A string is settled in this branch: a blank one gives no report.
  if (value.string()) {
    auto markdown = trimmedOrNone(value);
    if (!markdown) return std::nullopt;
    return AgentRunReport{std::nullopt, std::move(markdown)};
  }
  if (value.object() == nullptr) return std::nullopt;
  AgentRunReport report{trimmedOrNone(value["outcome"]), trimmedOrNone(value["markdown"])};
  if (!report.outcome && !report.markdown) return std::nullopt;
  return report;
}

std::optional<AgentEffect> AgentEffect::read(JSONValueRef value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  auto id = idOf(value, "effectId", "id");
  if (!id) return std::nullopt;
  AgentEffect effect;
  effect.kind = asSent(value["kind"]).value_or("other");
  if (auto summary = trimmedOrNone(value["summary"])) {
    effect.summary = std::move(*summary);
  } else {
    // A "mail_sent" effect without a summary reads "mail sent"; `kind` itself keeps its
    // underscore.
    effect.summary = effect.kind;
    std::replace(effect.summary.begin(), effect.summary.end(), '_', ' ');
  }
  effect.target = asSent(value["target"]);
  effect.at = value["occurredAt"].string() ? agents_internal::agentTimeOf(value["occurredAt"]) : agents_internal::agentTimeOf(value["at"]);
  // The decision's id goes before the effect's own: with "decisionId" "d1" and "undoable" true,
  // undoID is "d1".
  if (const auto decision = value["undo"]["decisionId"].string()) {
    effect.undoID = std::string(*decision);
  } else if (reading::flag(value["undoable"])) {
    effect.undoID = *id;
  }
  // Moved last, because undoID may be copied from it above.
  effect.id = std::move(*id);
  return effect;
}

std::optional<AgentRunBoardItem> AgentRunBoardItem::read(JSONValueRef value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  const auto space = value["spaceId"].string();
  if (!space || text::characterCount(*space) != kSpaceIDLength || !SpacesAPI::isID(*space)) return std::nullopt;
  auto item = BoardItem::read(value["item"]);
  if (!item) return std::nullopt;
  AgentRunBoardItem board{std::string(*space), reading::flag(value["personal"]), std::move(*item)};
  VELTO_POST(text::characterCount(board.spaceID) == kSpaceIDLength && SpacesAPI::isID(board.spaceID),
             "a space's id");
  return board;
}

AgentRunDetail StoredCoding<AgentRunDetail>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  // `runRef` and `cycle` refer into this value, so it has to live until the function returns.
  const JSONValue runObject = in.required<JSONValue>("run");
  const JSONValueRef top(value);
  const JSONValueRef runRef(runObject);
  // Without a "cycle" the run object is itself the record, and later fallbacks to `cycle` look in
  // the same place twice.
  const JSONValueRef cycle = present(runRef, "cycle") ? runRef["cycle"] : runRef;

  auto run = AgentRun::read(cycle);
  // `run` is dereferenced below without another test, which relies on path.fail not returning.
  if (!run) path.fail(DecodingError::Kind::dataCorrupted, "run", "a run names its id");

  AgentRunDetail detail;
  detail.occurrences = reading::records(runRef["occurrences"], kListBound, &AgentRunOccurrence::read);
  detail.items = reading::records(runRef["items"], kListBound, &AgentRunItem::read);
  // Only the number of proposals is kept; their contents do not enter the detail.
  detail.questions = static_cast<std::int64_t>(reading::items(runRef["proposals"], kListBound).size());

  const JSONValueRef report = present(top, "report");
  // Presence picks the place, not whether it reads: a blank "report" at the top gives none even if
  // the run object holds a full one.
  detail.report = AgentRunReport::read(report ? report : runRef["report"]);

  if (const auto effects = in.optionalList<JSONValue>("effects", kListBound)) {
    for (const JSONValue& effect : *effects) {
      // The list as a whole is checked strictly, its elements are not: of three effects where one
      // has no id, the other two are kept in order.
      if (auto read = AgentEffect::read(effect)) detail.effects.push_back(std::move(*read));
    }
  }
  if (auto cursor = in.optional<std::string>("effectsCursor")) {
    if (reading::hasCharacters(*cursor, 1, AgentRunDetail::maxCursor)) detail.effectsCursor = std::move(cursor);
  }

  const JSONValueRef receipt = present(runRef, "startReceipt");
  if (receipt) detail.startReceipt = *receipt;

  if (const JSONValueRef open = present(top, "open")) detail.open = AgentRunOpen::read(open);
  // Here reading decides, unlike for the report: a top "open" that does not read still falls back
  // to the one found in the run record.
  if (!detail.open) detail.open = run->open;

  const JSONValueRef live = present(top, "live");
  detail.live = AgentRunLive::read(live ? live : runRef["live"]);
  if (const JSONValueRef use = present(top, "computerUse")) detail.computerUse = AgentRunComputerUse::read(use);

  // Each place is tried until one yields text, so a blank summary at the top passes on to the run
  // object's and then the cycle's.
  for (const JSONValueRef candidate : {present(top, "summary"), runRef["summary"], cycle["summary"]}) {
    if (auto summary = reading::cutTrimmedText(candidate, AgentRunDetail::maxSummary)) {
      detail.summary = std::move(summary);
      break;
    }
  }
  // The first array decides, even an empty one; a member of another kind is passed over.
  for (const JSONValueRef candidate : {present(top, "filed"), runRef["filed"], cycle["filed"]}) {
    if (candidate.array() != nullptr) {
      detail.filed = AgentRunFiled::list(candidate);
      break;
    }
  }
  // The run object's log goes first and the top one is the fallback, the reverse of the order used
  // for report and summary.
  detail.log = RunLog::read(runRef["log"]);
  if (!detail.log) detail.log = RunLog::read(present(top, "log"));
  if (const JSONValueRef board = present(top, "boardItem")) detail.boardItem = AgentRunBoardItem::read(board);

  // Has to follow the fallback for `open`, which still reads from `run`.
  detail.run = std::move(*run);
  VELTO_POST(!detail.summary || text::characterCount(*detail.summary) <= AgentRunDetail::maxSummary,
             "a bounded summary");
  return detail;
}

}  // namespace velto
