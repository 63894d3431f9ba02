// The operations of SpacesAPI that decide what waits for the person in a space (requests,
// cap offers, proposals and memory asks, through velto_approval_decide), hold and undo an
// Allow, and list and decide held answers.
#include <algorithm>
#include <array>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/clock.h"
#include "client/core/held_allow.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/held_answer.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/spaces_api.h"
#include "client/waiting/approval_decision.h"

namespace velto {

using reading::hasCharacters;
using spaces_internal::kTimeout;

namespace {

constexpr std::string_view kDecideTool = "velto_approval_decide";

// The decision kinds of a space, as they go on the wire.
constexpr std::string_view kRequest = "space_request";
constexpr std::string_view kOffer = "space_cap";
constexpr std::string_view kProposal = "space_proposal";
constexpr std::string_view kMemory = "space_memory";
constexpr std::array kKinds{kRequest, kOffer, kProposal, kMemory};

// The one step every decision takes: states "one of a space's kinds" and "only an Allow is
// held", then calls velto_approval_decide with the keys that have values.
JSONValue decideApproval(const ToolClient& tools, const std::string& approvalID,
                         std::string_view kind, ApprovalDecision decision,
                         const std::optional<std::string>& capID,
                         const std::optional<std::string>& note, bool hold) {
  VELTO_REQUIRE(std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end(),
                       "one of a space's kinds");
  VELTO_REQUIRE(!hold || decision == ApprovalDecision::allow, "only an Allow is held");
  JSONValue::Object input{{"approvalId", approvalID},
                          {"kind", kind},
                          {"decision", rawValue(decision)}};
  if (capID) input.insertOrAssign("capId", *capID);
  if (note) input.insertOrAssign("note", *note);
  if (hold) input.insertOrAssign("hold", true);
  return tools.call<JSONValue>(Tool(std::string(kDecideTool)), JSONValue(std::move(input)),
                               kTimeout);
}

// The status text of a decision's answer, or the unreadable failure naming the tool.
std::string statusOf(const JSONValue& answer) {
  auto status = JSONValue::readText(answer["status"]);
  if (!status) throw VeltoError::unreadable(kDecideTool);
  return std::move(*status);
}

// Whether `reason` may go with `decision`: none, or a decline's 1 to 500 characters.
bool isReason(const std::optional<std::string>& reason, ApprovalDecision decision) {
  return !reason || (decision == ApprovalDecision::deny && hasCharacters(*reason, 1, 500));
}

// Whether `id` names a memory ask: an id of at most 40 characters.
bool isAskID(const std::string& id) { return SpacesAPI::isID(id) && hasCharacters(id, 1, 40); }

}  // namespace

std::string SpacesAPI::decideRequest(const std::string& request, ApprovalDecision decision,
                                     const std::optional<std::string>& capID) const {
  VELTO_REQUIRE(isID(request), "a request is named by its id");
  VELTO_REQUIRE(!capID || decision == ApprovalDecision::allow,
                       "a cap answers a request only when it is allowed");
  return statusOf(decideApproval(tools, request, kRequest, decision, capID, std::nullopt, false));
}

std::string SpacesAPI::decideOffer(const std::string& offer, ApprovalDecision decision,
                                   const std::optional<std::string>& reason) const {
  VELTO_REQUIRE(isID(offer), "an offer is named by its id");
  VELTO_REQUIRE(isReason(reason, decision),
                       "a reason only for a decline, in at most 500 characters");
  return statusOf(decideApproval(tools, offer, kOffer, decision, std::nullopt, reason, false));
}

std::string SpacesAPI::decideProposal(const std::string& proposal, ApprovalDecision decision,
                                      const std::optional<std::string>& reason) const {
  VELTO_REQUIRE(isID(proposal), "a proposal is named by its id");
  VELTO_REQUIRE(isReason(reason, decision),
                       "a reason only for a decline, in at most 500 characters");
  return statusOf(decideApproval(tools, proposal, kProposal, decision, std::nullopt, reason, false));
}

std::string SpacesAPI::decideMemoryAsk(const std::string& memoryAsk, bool allow) const {
  VELTO_REQUIRE(isAskID(memoryAsk), "an ask is named by its id");
  return statusOf(decideApproval(tools, memoryAsk, kMemory,
                                 allow ? ApprovalDecision::allow : ApprovalDecision::deny,
                                 std::nullopt, std::nullopt, false));
}

std::optional<HeldAllow> SpacesAPI::allowRequest(const std::string& request,
                                                 const std::optional<std::string>& capID,
                                                 const Clock* clock) const {
  VELTO_REQUIRE(isID(request), "a request is named by its id");
  const JSONValue answer =
      decideApproval(tools, request, kRequest, ApprovalDecision::allow, capID, std::nullopt, true);
  (void)statusOf(answer);
  return HeldAllow::of(answer, clock ? clock->now() : Clock::system()->now());
}

std::optional<HeldAllow> SpacesAPI::allowMemoryAsk(const std::string& memoryAsk,
                                                   const Clock* clock) const {
  VELTO_REQUIRE(isAskID(memoryAsk), "an ask is named by its id");
  const JSONValue answer = decideApproval(tools, memoryAsk, kMemory, ApprovalDecision::allow,
                                          std::nullopt, std::nullopt, true);
  (void)statusOf(answer);
  return HeldAllow::of(answer, clock ? clock->now() : Clock::system()->now());
}

void SpacesAPI::undo(const HeldAllow& held) const { held.undo(tools); }

std::vector<HeldAnswer> SpacesAPI::heldAnswers(const std::string& space) const {
  VELTO_REQUIRE(isID(space), "a space is named by its id");
  const auto answer = tools.call<JSONValue>(
      "velto_space_answer", JSONValue(JSONValue::Object{{"spaceId", space}}), kTimeout);
  auto answers = reading::records(answer["answers"], space_reading::listBound, &HeldAnswer::read);
  const auto answerID = [](const HeldAnswer& held) -> const std::string& { return held.id; };
  space_reading::keepFirstOfEachID(answers, answerID);
  VELTO_ENSURE(space_reading::idsAreDistinct(answers, answerID), "each answer once");
  return answers;
}

JSONValue SpacesAPI::decideAnswer(const SpacesDecideAnswerRequest& request) const {
  const auto& answer = request.answer;
  const auto& space = request.space;
  const auto& send = request.send;
  const auto& text = request.text;
  const auto& sharedOnly = request.sharedOnly;
  VELTO_REQUIRE(isID(space) && !answer.empty(), "an answer in a space");
  VELTO_REQUIRE(!text || hasCharacters(*text, 1, 10000), "words, when there are any");
  JSONValue::Object input{{"spaceId", space}, {"answerId", answer}, {"send", send}};
  // Words in place of the held ones only go with a send.
  if (send && text) input.insertOrAssign("text", *text);
  if (sharedOnly) input.insertOrAssign("sharedOnly", *sharedOnly);
  return tools.call<JSONValue>("velto_space_answer", JSONValue(std::move(input)), kTimeout);
}

}  // namespace velto
