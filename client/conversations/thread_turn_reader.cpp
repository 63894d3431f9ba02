// Reading a turn and its record from a page's turn object.
#include <span>
#include <string>
#include <utility>

#include "client/conversations/key_readers.h"
#include "client/conversations/thread_activity_page.h"
#include "client/conversations/thread_turn.h"
#include "client/conversations/velto_time.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"

namespace velto {

namespace {

std::optional<std::string> textOf(JSONValueRef value) { return JSONValue::readText(value); }

// A catch-up space id: 26 digits or letters other than I, L, O and U, in either case.
bool isCatchUpSpaceID(std::string_view id) {
  if (id.size() != 26) return false;
  for (const char c : id) {
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    const bool digit = upper >= '0' && upper <= '9';
    const bool letter = upper >= 'A' && upper <= 'Z' && upper != 'I' && upper != 'L' &&
                        upper != 'O' && upper != 'U';
    if (!digit && !letter) return false;
  }
  return true;
}

std::vector<ThreadReference> referencesOf(JSONValueRef value) {
  if (const auto* items = value.array()) return ThreadReference::all({items->data(), items->size()});
  return {};
}

// The activity line of one value: a non-empty trimmed string or a whole number's digits.
std::optional<std::string> lineOf(JSONValueRef value) { return JSONValue::readText(value); }

}  // namespace

ThreadTurnRecord ThreadTurnRecord::read(JSONValueRef turn) {
  ThreadTurnRecord record;
  if (const JSONValueRef activity = firstValue(turn, {"publicActivity", "public_activity"})) {
    const auto* events = activity["events"].array();
    ThreadActivityPage page = ThreadActivityPage::read(
        events ? std::span<const JSONValue>(events->data(), events->size())
               : std::span<const JSONValue>(),
        firstText(activity, {"nextBeforeSeq", "next_before_seq"}));
    record.entries = std::move(page.entries);
    record.activityBefore = std::move(page.before);
    record.activityRead = true;
  }
  record.waitingNotice = firstText(turn, {"waitingNotice", "waiting_notice"});
  if (const auto* work = firstValue(turn, {"delegatedWork", "delegated_work"}).array();
      work && !work->empty()) {
    record.delegatedConversationID =
        firstUUID((*work)[0], {"conversationId", "conversation_id"});
  }
  if (const JSONValueRef back = firstValue(turn, {"catchUpReturn", "catch_up_return"})) {
    const auto space = firstText(back, {"spaceId", "space_id"});
    if (space && isCatchUpSpaceID(*space)) {
      const auto root = firstText(back, {"rootId", "root_id"});
      if (!root) {
        record.catchUpSpaceID = space;
      } else if (isUUIDString(*root)) {
        record.catchUpSpaceID = space;
        record.catchUpRootID = root;
      }
    }
  }
  if (const auto* notices =
          firstValue(turn, {"standingInstructionNotices", "standing_instruction_notices"})
              .array()) {
    for (const JSONValue& notice : *notices) {
      const auto text = notice.string();
      if (text && !text->empty() && text::characterCount(*text) <= 100) {
        record.standingInstructionNotices.emplace_back(*text);
      }
    }
  }
  record.nativeState = firstText(turn, {"nativeState", "native_state"});
  record.executionClosed =
      firstValue(turn, {"executionClosed", "execution_closed"}).boolValue().value_or(false);
  record.orderingRelinquished =
      firstValue(turn, {"orderingRelinquishment", "ordering_relinquishment"}).has_value();
  if (const JSONValueRef continuation = firstValue(turn, {"continuation"});
      continuation.object()) {
    record.continuation = continuation.copy();
  }
  const JSONValueRef outcome = firstValue(turn, {"outcome"});
  record.startedNothing =
      firstValue(outcome, {"beforeNativeStart", "before_native_start"}).boolValue() == true &&
      firstText(outcome, {"effectStatus", "effect_status"}) == "none";
  const JSONValueRef lost = firstValue(outcome, {"computerLost", "computer_lost"});
  record.computerLost = lost.object() != nullptr;
  if (const auto label = firstText(lost, {"label"});
      label && text::characterCount(*label) <= 200) {
    record.lostComputer = label;
  }
  JSONValueRef lastAttempt;
  if (const auto* attempts = outcome["execution"]["attempts"].array();
      attempts && !attempts->empty()) {
    lastAttempt = attempts->back();
  }
  const JSONValueRef terminal = lastAttempt["terminal"];
  record.diagnostic =
      firstText(firstValue(lastAttempt, {"providerError", "provider_error"}), {"message"});
  if (!record.diagnostic) {
    record.diagnostic = firstText(
        firstValue(terminal, {"turnRef", "turn_ref"})["native"]["error"], {"message"});
  }
  if (!record.diagnostic) record.diagnostic = firstText(turn, {"lastError", "last_error"});
  if (!record.diagnostic) record.diagnostic = firstText(outcome, {"detail"});
  if (!record.diagnostic) record.diagnostic = firstText(outcome, {"reason"});
  const JSONValueRef settled = outcome["terminal"];
  if (settled["observed"].boolValue() == true && settled["drained"].boolValue() == true) {
    if (const auto stamp = firstText(terminal, {"timestamp"})) {
      record.nativeFinishedAt = VeltoTime::date(*stamp);
    }
  }
  record.machineID = firstText(turn, {"machineId", "machine_id"});
  record.sources = referencesOf(firstValue(turn, {"sourceReferences", "source_references"}));
  record.results = referencesOf(firstValue(turn, {"resultReferences", "result_references"}));
  return record;
}

std::optional<ThreadTurn> ThreadTurn::read(JSONValueRef value) {
  auto id = textOf(value["turnId"]);
  if (!id) id = textOf(value["id"]);
  if (!id) return std::nullopt;

  std::vector<std::string> lines;
  if (const auto* items = value["activity"].array()) {
    for (const JSONValue& item : *items) {
      if (const auto text = item.string()) {
        lines.emplace_back(*text);
      } else if (item.object()) {
        auto line = lineOf(item["text"]);
        if (!line) line = lineOf(item["summary"]);
        if (line) lines.push_back(std::move(*line));
      }
    }
  }
  if (const auto* events = value["publicActivity"]["events"].array()) {
    for (const JSONValue& event : *events) {
      if (!event.object() || event["kind"].string() != std::optional<std::string_view>("activity")) {
        continue;
      }
      const JSONValueRef data = event["data"];
      auto line = lineOf(data["summary"]);
      if (!line) line = lineOf(data["text"]);
      if (line) lines.push_back(std::move(*line));
    }
  }
  if (lines.size() > maximumActivity) {
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(maximumActivity));
  }

  auto machine = textOf(value["machineLabel"]);
  if (!machine) machine = textOf(value["machine"]);
  auto error = textOf(value["lastError"]);
  if (!error) error = textOf(value["error"]);
  const JSONValueRef responding =
      value["respondingTurnId"] ? value["respondingTurnId"] : value["responding_turn_id"];
  const auto answered = value["answeredAt"].string();
  return make(std::move(*id), textOf(value["state"]).value_or("queued"),
              textOf(value["clientMessageKey"]), textOf(value["userMessageId"]),
              textOf(value["assistantMessageId"]), textOf(value["operationId"]),
              std::move(machine), value["cloud"].boolValue().value_or(false), std::move(lines),
              answered ? VeltoTime::date(*answered) : std::nullopt, std::move(error),
              textOf(value["partial"]).value_or(std::string()), ThreadTurnRecord::read(value),
              WorkProgress::read(value["progress"]), textOf(responding));
}

}  // namespace velto
