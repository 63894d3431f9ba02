// Reading a turn and its record from a page's turn object.
#include <span>
#include <string>
#include <utility>

#include "client/conversations/thread_activity_page.h"
#include "client/conversations/thread_turn.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/key_readers.h"

namespace velto {

namespace {

// A catch-up space id: 26 digits or letters other than I, L, O and U, in either case.
bool isCatchUpSpaceID(std::string_view id) {
  if (id.size() != 26) return false;
  for (const char c : id) {
    // Folding to upper case first lets one set of excluded letters serve both cases: 'l' becomes
    // 'L' and is refused.
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    const bool digit = upper >= '0' && upper <= '9';
    const bool letter = upper >= 'A' && upper <= 'Z' && upper != 'I' && upper != 'L' &&
                        upper != 'O' && upper != 'U';
    if (!digit && !letter) return false;
  }
  return true;
}

std::vector<ThreadReference> referencesOf(JSONValueRef value) {
  return ThreadReference::all(reading::items(value));
}

}  // namespace

// Works through the turn object field by field, each lookup on its own. It relies on a lookup in
// an absent value giving an absent value, which is why chains such as
// outcome["execution"]["attempts"] have no check at each step.
ThreadTurnRecord ThreadTurnRecord::read(JSONValueRef turn) {
  ThreadTurnRecord record;
  if (const JSONValueRef activity = firstValue(turn, {"publicActivity", "public_activity"})) {
    ThreadActivityPage page = ThreadActivityPage::read(
        reading::items(activity["events"]),
        firstText(activity, {"nextBeforeSeq", "next_before_seq"}));
    record.entries = std::move(page.entries);
    record.activityBefore = std::move(page.before);
    // Set even when the page yields no entries, so a caller can tell an empty page from a turn
    // that carried no public activity.
    record.activityRead = true;
  }
  record.waitingNotice = firstText(turn, {"waitingNotice", "waiting_notice"});
  // The bound of 1 takes just the first delegated item; a conversation named by a later one is not
  // looked at.
  if (const auto work = reading::items(firstValue(turn, {"delegatedWork", "delegated_work"}), 1);
      !work.empty()) {
    record.delegatedConversationID = firstUUID(work.front(), {"conversationId", "conversation_id"});
  }
  if (const JSONValueRef back = firstValue(turn, {"catchUpReturn", "catch_up_return"})) {
    const auto space = firstText(back, {"spaceId", "space_id"});
    if (space && isCatchUpSpaceID(*space)) {
      const auto root = firstText(back, {"rootId", "root_id"});
      // Space and root stand or fall together: without a root the space is kept alone, with a UUID
      // root both are kept, and a root that is no UUID drops the space as well.
      if (!root) {
        record.catchUpSpaceID = space;
      } else if (isUUIDString(*root)) {
        record.catchUpSpaceID = space;
        record.catchUpRootID = root;
      }
    }
  }
  record.standingInstructionNotices = reading::records(
      firstValue(turn, {"standingInstructionNotices", "standing_instruction_notices"}),
      [](const JSONValue& notice) { return reading::stringOfLength(notice, 1, 100); });
  record.privateResult =
      PrivateWorkResult::read(firstValue(turn, {"privateResult", "private_result"}));
  record.nativeState = firstText(turn, {"nativeState", "native_state"});
  record.executionClosed = reading::flag(firstValue(turn, {"executionClosed", "execution_closed"}));
  // Presence alone decides; what the object says is not read.
  record.orderingRelinquished =
      firstValue(turn, {"orderingRelinquishment", "ordering_relinquishment"}).has_value();
  // Keeping objects only upholds the rule that ThreadTurn::make checks later; a continuation sent
  // as a string is dropped here. The copy gives the record a value of its own, apart from the
  // page.
  if (const JSONValueRef continuation = firstValue(turn, {"continuation"});
      continuation.object()) {
    record.continuation = continuation.copy();
  }
  const JSONValueRef outcome = firstValue(turn, {"outcome"});
  // Both facts are needed. A missing effect status does not equal "none", so it leaves this false
  // even when the first flag is set.
  record.startedNothing =
      reading::flag(firstValue(outcome, {"beforeNativeStart", "before_native_start"})) &&
      firstText(outcome, {"effectStatus", "effect_status"}) == "none";
  const JSONValueRef lost = firstValue(outcome, {"computerLost", "computer_lost"});
  record.computerLost = lost.object() != nullptr;
  record.lostComputer = firstTextWithin(lost, {"label"}, 200);
  // Stays empty when there are no attempts, and the lookups below then find nothing. With several
  // attempts, the last one alone supplies the error and the finish time.
  JSONValueRef lastAttempt;
  if (const auto attempts = reading::items(outcome["execution"]["attempts"]); !attempts.empty()) {
    lastAttempt = attempts.back();
  }
  const JSONValueRef terminal = lastAttempt["terminal"];
  // The first message found wins, so the order matters: the last attempt's provider error, its
  // native error, the turn's last error, then the outcome's detail and reason. The turn and
  // outcome texts serve only when the attempt names no error.
  record.diagnostic =
      firstText(firstValue(lastAttempt, {"providerError", "provider_error"}), {"message"});
  if (!record.diagnostic) {
    record.diagnostic = firstText(
        firstValue(terminal, {"turnRef", "turn_ref"})["native"]["error"], {"message"});
  }
  if (!record.diagnostic) record.diagnostic = firstText(turn, {"lastError", "last_error"});
  if (!record.diagnostic) record.diagnostic = firstText(outcome, {"detail"});
  if (!record.diagnostic) record.diagnostic = firstText(outcome, {"reason"});
  // Two different "terminal" objects meet here: the outcome's one must be both observed and
  // drained, while the time itself comes from the last attempt's one. With only one flag set, no
  // finish time is recorded.
  const JSONValueRef settled = outcome["terminal"];
  if (reading::flag(settled["observed"]) && reading::flag(settled["drained"])) {
    record.nativeFinishedAt = firstTime(terminal, {"timestamp"});
  }
  record.machineID = firstText(turn, {"machineId", "machine_id"});
  record.sources = referencesOf(firstValue(turn, {"sourceReferences", "source_references"}));
  record.results = referencesOf(firstValue(turn, {"resultReferences", "result_references"}));
  return record;
}

std::optional<ThreadTurn> ThreadTurn::read(JSONValueRef value) {
  auto id = JSONValue::readText(value["turnId"]);
  if (!id) id = JSONValue::readText(value["id"]);
  if (!id) return std::nullopt;

  std::vector<std::string> lines;
  // An item may be a bare string or an object, where "text" goes before "summary"; other kinds are
  // skipped.
  for (const JSONValue& item : reading::items(value["activity"])) {
    if (const auto text = item.string()) {
      lines.emplace_back(*text);
    } else if (item.object()) {
      auto line = JSONValue::readText(item["text"]);
      if (!line) line = JSONValue::readText(item["summary"]);
      if (line) lines.push_back(std::move(*line));
    }
  }
  // These lines go after the ones above, and here "summary" is preferred to "text". An event
  // without a "kind" compares unequal and is skipped.
  for (const JSONValue& event : reading::items(value["publicActivity"]["events"])) {
    if (!event.object() || event["kind"].string() != std::optional<std::string_view>("activity")) {
      continue;
    }
    const JSONValueRef data = event["data"];
    auto line = JSONValue::readText(data["summary"]);
    if (!line) line = JSONValue::readText(data["text"]);
    if (line) lines.push_back(std::move(*line));
  }
  // The oldest lines go first: 15 from "activity" and 10 from the events make 25, so the first 5
  // of "activity" are erased. The size check is needed, since with fewer than 20 lines the end
  // position would fall before the beginning.
  if (lines.size() > maximumActivity) {
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(maximumActivity));
  }

  auto machine = JSONValue::readText(value["machineLabel"]);
  if (!machine) machine = JSONValue::readText(value["machine"]);
  auto error = JSONValue::readText(value["lastError"]);
  if (!error) error = JSONValue::readText(value["error"]);
  // The one key in this method that is accepted in either spelling; the snake_case one is used
  // when the camelCase one gives nothing.
  const JSONValueRef responding =
      value["respondingTurnId"] ? value["respondingTurnId"] : value["responding_turn_id"];
  // The default "queued" gives make the state it requires, and as it is not an ended state, such a
  // turn runs until it is answered or another turn responds. The record reads the same object
  // again for its own fields.
  return make(
      std::move(*id), JSONValue::readText(value["state"]).value_or("queued"),
      JSONValue::readText(value["clientMessageKey"]), JSONValue::readText(value["userMessageId"]),
      JSONValue::readText(value["assistantMessageId"]), JSONValue::readText(value["operationId"]),
      std::move(machine), reading::flag(value["cloud"]), std::move(lines),
      reading::time(value["answeredAt"]), std::move(error),
      JSONValue::readText(value["partial"]).value_or(std::string()), ThreadTurnRecord::read(value),
      WorkProgress::read(value["progress"]), JSONValue::readText(responding));
}

}  // namespace velto
