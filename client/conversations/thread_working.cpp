/*
 * Reads a conversation page's working state from JSON and answers small questions about it.
 * ThreadWorking::read insists only on a phase; it passes nested members to the readers of the
 * nested types, and one that finds nothing leaves its own field empty without losing the rest. The
 * const methods work on the fields so filled, with the server's time handed in by the caller.
 */
#include "client/conversations/thread_working.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/key_readers.h"
#include "client/core/text.h"
#include "client/core/web_link.h"
#include "contract/check.h"

namespace velto {

using conversations_internal::isOneOf;

namespace {

// Keeps "not given" apart from false: the result is empty when no boolean is found, which the
// signedOut test in ThreadWorking::read relies on.
std::optional<bool> booleanOf(JSONValueRef value, KeyForms keys) {
  return firstValue(value, keys).boolValue();
}

// An approval link the host may open: https only (in any letter case), with a host.
std::optional<std::string> approvalLink(std::optional<std::string> link) {
  // The length is checked before the link is parsed; exactly 2000 characters still pass.
  if (!link || text::characterCount(*link) > 2000) return std::nullopt;
  return webLink(link, links::httpsAnyCase);
}

double secondsBetween(Date start, Date end) {
  const double seconds = std::chrono::duration<double>(end - start).count();
  // A start 5 seconds after the end gives 0 rather than -5, which keeps elapsed from going
  // negative.
  return std::max(seconds, 0.0);
}

}  // namespace

std::optional<ThreadWorking::Choice::Offered> ThreadWorking::Choice::Offered::read(
    JSONValueRef value) {
  auto id = firstText(value, {"messageId", "message_id"});
  // The id alone decides whether the item counts; a missing name or text leaves just that field
  // empty.
  if (!id || !isUUIDString(*id)) return std::nullopt;
  Offered offered;
  offered.id = std::move(*id);
  offered.authorName = firstTextWithin(value, {"authorName", "author_name"}, 320);
  offered.text = reading::cutDisplayText(value["text"], 140).value_or(std::string());
  return offered;
}

std::optional<ThreadWorking::Choice> ThreadWorking::Choice::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  auto words = reading::displayText(value["words"], 300);
  if (!words) return std::nullopt;
  auto kind = JSONValue::readText(value["kind"]);
  // An unlisted kind drops the whole choice, so a choice from this reader has one of the three
  // kinds.
  if (!kind || !isOneOf(kinds, *kind)) return std::nullopt;
  Choice choice;
  choice.kind = std::move(*kind);
  choice.words = std::move(*words);
  if (choice.mine()) {
    // Two bounds apply: readBound limits the elements looked at, maximumTasks those kept. An
    // unreadable item takes no place, so 11 items with 3 unreadable still give 8 tasks.
    for (const JSONValue& item : reading::items(value["tasks"], readBound)) {
      if (choice.tasks.size() == maximumTasks) break;
      if (auto offered = Offered::read(item)) choice.tasks.push_back(std::move(*offered));
    }
    choice.chooseBy = firstTime(value, {"chooseBy", "choose_by"});
  }
  return choice;
}

ThreadWorking::ObservedDevice ThreadWorking::ObservedDevice::read(JSONValueRef value) {
  ObservedDevice device;
  device.label = firstTextWithin(value, {"label"}, 320);
  device.platform = firstTextWithin(value, {"platform"}, 80);
  device.removedAt = firstTime(value, {"removedAt", "removed_at"});
  device.checkedInAt = firstTime(value, {"checkedInAt", "checked_in_at"});
  device.speaksConversationContract =
      booleanOf(value, {"speaksConversationContract", "speaks_conversation_contract"});
  device.accountProven = booleanOf(value, {"accountProven", "account_proven"});
  device.takesAssistant = booleanOf(value, {"takesAssistant", "takes_assistant"});
  return device;
}

std::optional<ThreadWorking::ChosenDevice> ThreadWorking::ChosenDevice::read(JSONValueRef value) {
  // Unlike the other nested readers, this one does not ask for an object: a plain string still
  // gives a chosen device, with every field of it absent.
  if (!value || value.isNull()) return std::nullopt;
  ChosenDevice chosen;
  chosen.device = ObservedDevice::read(value);
  const JSONValueRef voucher = value["voucher"];
  if (voucher && !voucher.isNull()) {
    chosen.voucher = ObservedDevice::read(voucher);
    chosen.voucherLive = booleanOf(voucher, {"live"});
  }
  return chosen;
}

std::optional<ThreadWorking::AgentWait> ThreadWorking::AgentWait::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  auto words = reading::displayText(value["words"], 500);
  if (!words) return std::nullopt;
  AgentWait wait;
  wait.words = std::move(*words);
  wait.reason = reading::displayText(value["reason"], 40).value_or("");
  // The reason must be read first because it decides whether a link is looked for. An unusable
  // link leaves approvalURL empty but keeps the wait and its words.
  if (wait.reason == "approval") {
    wait.approvalURL = approvalLink(firstText(value, {"approvalUrl", "approval_url"}));
  }
  return wait;
}

std::optional<ThreadWorking::Request> ThreadWorking::Request::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  auto text = reading::sentText(value["text"], 2000);
  if (!text) return std::nullopt;
  auto author = firstTextWithin(value, {"authorName", "author_name"}, 320);
  if (!author) return std::nullopt;
  Request request;
  request.text = std::move(*text);
  request.authorName = std::move(*author);
  request.truncated = reading::flag(value["truncated"]);
  request.agentName = firstTextWithin(value, {"agentName", "agent_name"}, 320);
  request.sentAt = firstTime(value, {"sentAt", "sent_at"});
  return request;
}

std::optional<ThreadWorking> ThreadWorking::read(JSONValueRef value) {
  auto phase = firstText(value, {"phase"});
  if (!phase) return std::nullopt;
  ThreadWorking working;
  working.phase = std::move(*phase);
  working.progress = WorkProgress::read(value["progress"]);
  working.messageID = firstText(value, {"messageId", "message_id"});
  const JSONValueRef chosen = firstValue(value, {"chosenDevice", "chosen_device"});
  working.deviceLabel = firstText(value, {"deviceLabel", "device_label"});
  // The label beside the phase wins; the chosen device's own label is used only when that one is
  // missing.
  if (!working.deviceLabel && chosen) working.deviceLabel = firstText(chosen, {"label"});
  // Only an explicit false counts as signed out: a missing value gives an empty optional, which
  // does not equal false.
  working.signedOut = chosen && booleanOf(chosen, {"accountProven", "account_proven"}) == false;
  working.since = firstTime(value, {"since"});
  working.request = Request::read(value["request"]);
  working.stoppable = reading::flag(value["stoppable"]);
  const auto waiting = JSONValue::readInt(firstValue(value, {"alsoWaiting", "also_waiting"}));
  // A missing count becomes 0, -3 becomes 0 and 5000 becomes 1000, so an odd number never costs
  // the whole state.
  working.alsoWaiting = std::clamp<std::int64_t>(waiting.value_or(0), 0, maximumAlsoWaiting);
  VELTO_POST(working.alsoWaiting >= 0 && working.alsoWaiting <= maximumAlsoWaiting, "a count");
  working.answerAs = firstTextWithin(firstValue(value, {"answerAs", "answer_as"}), {"name"}, 320);
  working.agentWait = AgentWait::read(value["waiting"]);
  working.chosenDevice = ChosenDevice::read(chosen);
  // A choice sent in any other phase is ignored, which keeps the rule that the field is set only
  // while choosing.
  if (working.phase == "choosing") working.choice = Choice::read(value["choice"]);
  return working;
}

std::string ThreadWorking::answerer() const {
  return answerAs ? *answerAs : std::string(yourVelto);
}

bool ThreadWorking::waiting() const {
  return phase == "queued" || phase == "waiting_for_device";
}

std::optional<double> ThreadWorking::elapsed(std::optional<Date> serverNow) const {
  // Once there is progress its answer is final, even when empty; since and the request's sending
  // time are not tried after it.
  if (progress) return progress->elapsed(serverNow);
  std::optional<Date> start = since;
  if (!start && request) start = request->sentAt;
  if (!start || !serverNow) return std::nullopt;
  return secondsBetween(*start, *serverNow);
}

}  // namespace velto
