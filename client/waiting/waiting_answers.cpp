// The answering operations of WaitingAPI: answering an action, bringing back what Velto
// cleared, undoing a held answer and paging the approval history.
#include <string>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/clock.h"
#include "client/core/text_scanner.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_time.h"
#include "client/waiting/internal/operation_rules.h"
#include "client/waiting/waiting_api.h"
#include "client/waiting/waiting_later.h"

namespace velto {

namespace {

using waiting_internal::kTimeout;

constexpr std::string_view kAction = "action";
constexpr std::string_view kUntil = "until";
constexpr std::size_t kMaxClearedID = 300;

// Whether the input's "until" is a time after `now`.
bool endsAfter(const JSONValue::Object& input, Date now) {
  // A missing, non-text or unreadable "until" counts as not after now, and so does one equal to
  // `now`, because the comparison is strict.
  const JSONValue* until = input.find(kUntil);
  if (until == nullptr || !until->string()) return false;
  const auto end = VeltoTime::date(*until->string());
  return end && *end > now;
}

// Both the tool and the action word must match, since the card tool can carry other actions and
// those must keep their input untouched. The tool is tested before its name is read, so an action
// without one is simply not a snooze.
bool isSnooze(const WaitingReadAction& action, const JSONValue::Object& input) {
  const JSONValue* word = input.find(kAction);
  return action.tool && action.tool->name.rawValue == WaitingAPI::cardActTool &&
         word != nullptr && word->string() == WaitingAPI::snoozeAction;
}

}  // namespace

JSONValue::Object WaitingAPI::input(const WaitingReadAction& action,
                                    const std::optional<std::string>& chosen, Date now,
                                    std::string_view zone) {
  VELTO_PRE(action.tool.has_value(), "only an answer with a tool has an input");
  // The chosen option is merged first, because the test for a snooze looks at the finished input
  // and not at the action alone.
  JSONValue::Object input = action.input(chosen);
  if (!isSnooze(action, input)) return input;
  // A snooze whose end has already passed while the card was on screen gets a fresh end; one that
  // still lies ahead keeps the sender's time. The zone is used only here, so a bad zone matters
  // only for a snooze that needs a new end.
  if (!endsAfter(input, now)) {
    input.insertOrAssign(kUntil, VeltoTime::wholeStyle.format(WaitingLater::until(now, zone)));
  }
  VELTO_POST(endsAfter(input, now), "a snooze ends after now");
  return input;
}

std::optional<HeldAllow> WaitingAPI::answer(const WaitingAnswerRequest& request) const {
  const auto& action = request.action;
  const auto& chosen = request.chosen;
  const auto& now = request.now;
  const std::string_view zone = request.zone;
  // These checks come before input is called, which would only report a missing tool and carry on.
  VELTO_REQUIRE(action.tool && WaitingReadTool::isName(action.tool->name.rawValue) &&
                    !action.open,
                "only an answer with a tool, and no page, is sent");
  VELTO_REQUIRE(action.offers(chosen), "only an option offered is sent");
  const JSONValue answer =
      tools.call<JSONValue>(action.tool->name, JSONValue(input(action, chosen, now, zone)),
                            kTimeout);
  // Other actions return here with their answer unread, so an unexpected shape can't turn a sent
  // answer into a failure.
  if (!action.holdable) return std::nullopt;
  // The clock is read after the call returns, not taken from the request's `now`, so the time
  // spent waiting for the server is not counted as part of the hold.
  return HeldAllow::of(answer, request.clock ? request.clock->now() : Clock::system()->now());
}

void WaitingAPI::bringBack(const std::string& id) const {
  // The scan consumes the id from left to right: "card:42" passes, "card:" fails for want of a
  // character, and "card:4 2" fails at the end test because the run stops at the space.
  text::Scanner scan(id);
  VELTO_REQUIRE(scan.oneOf({"card", "question"}) && scan.literal(":") &&
                    scan.nonWhiteSpace(1, kMaxClearedID) && scan.atEnd(),
                "an item Velto cleared");
  const JSONValue input = JSONValue::Object{{"item", id}};
  (void)tools.call<JSONValue>(Tool(std::string(bringBackTool)), input, kTimeout);
}

void WaitingAPI::undo(const HeldAllow& held) const { held.undo(tools); }

ApprovalHistoryPage WaitingAPI::approvalHistory(const ApprovalHistoryRequest& request) const {
  // The two continuations page separate lists, so a request should carry at most one. This check
  // only reports, and the call below goes out in either case.
  VELTO_PRE(reading::hasCharacters(request.query, 0, ApprovalHistoryRequest::maxQuery) &&
                !(request.before && request.accessBefore),
            "a bounded approval history request");
  // "query" is sent even when empty, while the continuations appear only when set, so a first page
  // carries "query" alone.
  JSONValue::Object input{{"query", request.query}};
  if (request.before) input.insertOrAssign("before", *request.before);
  if (request.accessBefore) input.insertOrAssign("accessBefore", *request.accessBefore);
  return tools.call<ApprovalHistoryPage>(Tool(std::string(approvalHistoryTool)),
                                         JSONValue(std::move(input)), kTimeout);
}

}  // namespace velto
