// WaitingAPI: the record of the area of what waits on the person on the Core server. It holds
// the tool client that the area's operations use; each operation is declared here as the area
// adds it and defined in the area's own sources.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_WAITING_WAITING_API_H_
#define VELTO_CLIENT_WAITING_WAITING_API_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/held_allow.h"
#include "client/core/json_value.h"
#include "client/core/tool_client.h"
#include "client/waiting/approval_history.h"
#include "client/waiting/waiting_answer_request.h"
#include "client/waiting/waiting_read.h"

namespace velto {

// The area of what waits on the person: made from a tool client (`WaitingAPI{tools}`), or
// handed out by VeltoAPI::waiting(). A value, cheap to copy (copies share the token provider,
// the HTTP client and the org scope); safe to share between threads.
struct WaitingAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // ---- The waiting read (waiting_operations.cpp).

  // What waits on the person: GETs the owner route /api/v1/waiting (no query, no extra
  // headers, 30 seconds) and reads the answer with WaitingRead::of. Throws what the owner
  // route throws (transport failures, refusals and answers outside 2xx unchanged; unreadable
  // naming the path for a body that is not JSON), and what WaitingRead::of throws.
  [[nodiscard]] WaitingRead read() const;

  // ---- Answers, bring back, undo and the approval history (waiting_answers.cpp). Every
  // tool call waits at most 30 seconds.

  // The tool of the item that brings back what Velto cleared, and of the approval history.
  static constexpr std::string_view bringBackTool = "velto_waiting_bring_back";
  static constexpr std::string_view approvalHistoryTool = "velto_approval_history";
  // The tool and action word of a card's snooze.
  static constexpr std::string_view cardActTool = "velto_card_act";
  static constexpr std::string_view snoozeAction = "snooze";

  // Answers `action`: calls its tool, through this API's tool client, with input(action,
  // chosen, now, zone), `zone` being the person's IANA zone id ("Europe/Berlin"). For a
  // holdable action, the held Allow of the answer read against the time of `clock`
  // (Clock::system() when null) when it arrived (HeldAllow::of), none when Core did not
  // hold it; none for every other action, whose answer is not read.
  // Throws UnexpectedFailure before sending when the action has no tool whose name is
  // "velto_" and 1 to 80 of a-z and "_", or opens a page ("only an answer with a tool, and
  // no page, is sent"), when `chosen` is not the value of one of its options ("only an
  // option offered is sent"), and when input throws; then what the tool call throws,
  // unchanged.
  [[nodiscard]] std::optional<HeldAllow> answer(const WaitingAnswerRequest& request) const;

  // The input `answer` sends: action.input(chosen), and for a card's snooze (tool
  // "velto_card_act", "action" "snooze") whose "until" is not a time after `now`, "until"
  // set to WaitingLater::until(now, zone) written in UTC with whole seconds. A usable
  // "until", and every input that is not a snooze, is kept as it is. Reports "only an
  // answer with a tool has an input" for an action without a tool, and "a snooze ends after
  // now" should the end not lie after `now`; the input is returned all the same. Throws
  // UnexpectedFailure when a snooze's "until" is to be set and `zone` is not an id the
  // time-zone database knows, as WaitingLater::until does; `zone` is not read otherwise.
  [[nodiscard]] static JSONValue::Object input(const WaitingReadAction& action,
                                               const std::optional<std::string>& chosen,
                                               Date now, std::string_view zone);

  // Brings back the cleared entry `id` with velto_waiting_bring_back {"item": id}; the
  // answer is not read. Throws UnexpectedFailure before sending unless `id` is "card:" or
  // "question:" and 1 to 300 scalars that are not white space ("an item Velto cleared"),
  // then what the tool call throws.
  void bringBack(const std::string& id) const;

  // Takes a held answer back: HeldAllow::undo through this API's tool client (its undo
  // tool with its undo input; the answer is not read). Throws as HeldAllow::undo does.
  void undo(const HeldAllow& held) const;

  // One page of decided approvals: velto_approval_history with "query", and "before" and
  // "accessBefore" when set (`attempt` is not sent). A query over 200 characters or both
  // continuations break "a bounded approval history request" (reported; sent all the same).
  // Throws what the tool call throws; an answer that is not a page (ApprovalHistoryPage's
  // stored form) is unreadable naming velto_approval_history.
  [[nodiscard]] ApprovalHistoryPage approvalHistory(const ApprovalHistoryRequest& request) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_WAITING_API_H_
