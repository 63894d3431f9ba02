// The setup drafts of AgentsAPI: start, read, fill, update, drop and apply a draft, and undo
// a permission change that applying made.
#include <utility>

#include "client/agents/agents_api.h"
#include "client/agents/agent_setup_made.h"
#include "client/agents/agent_setup_review.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kDraftTool = "velto_agent_draft";
constexpr std::string_view kApplyTool = "velto_agent_draft_apply";
constexpr std::string_view kUndoTool = "velto_permission_undo";
constexpr std::string_view kExactDraft = "the exact draft reviewed";

// Each tool call of this file goes through here. `input` is taken by value so that callers can
// build it in place and have it moved into the request.
JSONValue call(const ToolClient& tools, std::string_view tool, JSONValue::Object input) {
  return tools.call<JSONValue>(Tool(std::string(tool)), JSONValue(std::move(input)), kTimeout);
}

// The draft of a draft tool's answer; unreadable naming the tool when it does not read.
AgentSetupReview reviewOf(const JSONValue& answer) {
  // Looks only at the member "draft". The error names kDraftTool outright, so this helper suits
  // answers of that tool alone; the apply and undo tools have their own checks below.
  auto review = AgentSetupReview::read(answer["draft"]);
  if (!review) throw VeltoError::unreadable(kDraftTool);
  // The explicit move is needed: `*review` is not a local variable's name, so a plain return would
  // copy the draft.
  return std::move(*review);
}

// A version of 0 or less does not count as exact, even with a well-formed id.
bool isExactDraft(const AgentSetupReview& review) { return SpacesAPI::isID(review.id) && review.version > 0; }

// The members that tie an action to one version of one draft. Callers may add to the returned
// object before sending it, as updateSetupDraft does.
JSONValue::Object onDraft(std::string_view action, const AgentSetupReview& review) {
  return JSONValue::Object{{"action", action}, {"draftId", review.id}, {"version", review.version}};
}

}  // namespace

AgentSetupReview AgentsAPI::startSetupDraft(const std::string& job, const std::string& org,
                                            const std::optional<std::string>& space) const {
  // Two tests, since they measure different things: the trimmed text must not be empty, so "   "
  // is refused, while the length of 1 to 4000 is counted on the untrimmed text, surrounding spaces
  // included.
  VELTO_REQUIRE(!text::trimmed(job).empty() && text::hasCharacterCount(job, 1, 4000),
                "the job in the person's words");
  // "personal" is the one word accepted in place of an organization id.
  VELTO_REQUIRE(org == "personal" || SpacesAPI::isID(org), "a target organization");
  VELTO_REQUIRE(!space || SpacesAPI::isID(*space), "a Space by id when one is named");
  JSONValue::Object fields{{"job", job}};
  // "spaces" is left out entirely when no space is named. When one is, it becomes an array with a
  // single entry at level "here".
  if (space) {
    JSONValue::Array spaces;
    spaces.push_back(JSONValue(JSONValue::Object{{"spaceId", *space}, {"level", "here"}}));
    fields.insertOrAssign("spaces", std::move(spaces));
  }
  // The job travels twice, as "words" and as the field "job", both with the untrimmed text.
  // `fields` is moved in here, so it must be complete before this point.
  return reviewOf(call(tools, kDraftTool,
                       JSONValue::Object{{"action", "create"},
                                         {"org", org},
                                         {"words", job},
                                         {"fields", std::move(fields)},
                                         {"ready", true}}));
}

AgentSetupReview AgentsAPI::setupDraft(const std::string& draftID) const {
  VELTO_REQUIRE(SpacesAPI::isID(draftID), "a draft by id");
  return reviewOf(call(tools, kDraftTool, JSONValue::Object{{"action", "read"}, {"draftId", draftID}}));
}

AgentSetupReview AgentsAPI::fillSetupDraft(const AgentSetupReview& review) const {
  VELTO_REQUIRE(isExactDraft(review), kExactDraft);
  // The returned draft replaces the one passed in. `review` is const and keeps its old version, so
  // later calls should use the result.
  return reviewOf(call(tools, kDraftTool, onDraft("ask", review)));
}

AgentSetupReview AgentsAPI::updateSetupDraft(const AgentSetupReview& review,
                                             const std::map<std::string, JSONValue>& fields,
                                             const std::optional<std::string>& org,
                                             std::optional<bool> ready) const {
  // A `ready` value does not count as an edit: with no fields and no organization the call is
  // refused even when `ready` is set.
  VELTO_REQUIRE(org.has_value() || !fields.empty(), "at least one edit");
  JSONValue::Object input = onDraft("update", review);
  JSONValue::Object edits;
  for (const auto& [key, value] : fields) edits.insertOrAssign(key, value);
  // Sent even when there are no field edits, so a change of organization alone carries an empty
  // "fields" object. "org" and "ready" are added only when given, which keeps "not mentioned"
  // apart from a value such as false.
  input.insertOrAssign("fields", std::move(edits));
  if (org) input.insertOrAssign("org", *org);
  if (ready) input.insertOrAssign("ready", *ready);
  return reviewOf(call(tools, kDraftTool, std::move(input)));
}

void AgentsAPI::dropSetupDraft(const AgentSetupReview& review) const {
  VELTO_REQUIRE(isExactDraft(review), kExactDraft);
  const JSONValue answer = call(tools, kDraftTool, onDraft("drop", review));
  // The answer must say "dropped" in so many words. A missing status compares unequal too, so it
  // throws like any other status, and returning normally means the server confirmed the drop.
  if (answer["draft"]["status"].string() != std::optional<std::string_view>("dropped")) {
    throw VeltoError::unreadable(kDraftTool);
  }
}

AgentSetupMade AgentsAPI::applySetupDraft(const AgentSetupReview& review, bool confirmedFullAccess) const {
  // The confirmation matters only for a draft that carries a full access warning: without one,
  // both true and false pass; with one, only true does. A draft that is not ready is refused
  // either way.
  VELTO_REQUIRE(review.ready && (confirmedFullAccess || !review.fullAccessWarning),
                "a ready draft and its required computer confirmation");
  // The hash goes along with the id and version, so the request identifies the content that was
  // reviewed as well as its number.
  const JSONValue answer = call(tools, kApplyTool,
                                JSONValue::Object{{"draftId", review.id},
                                                  {"version", review.version},
                                                  {"reviewHash", review.hash},
                                                  {"confirmedFullAccess", confirmedFullAccess}});
  // Read from the whole answer, unlike the draft calls, which read its "draft" member.
  auto made = AgentSetupMade::read(answer);
  if (!made) throw VeltoError::unreadable(kApplyTool);
  return std::move(*made);
}

std::string AgentsAPI::undoSetupDraft(const std::string& change) const {
  // Takes the id of a permission change, not of a draft. The result is the server's own text from
  // "said", and an answer without it is an error even though the request was made.
  VELTO_REQUIRE(SpacesAPI::isID(change), "a permission change by id");
  const JSONValue answer = call(tools, kUndoTool, JSONValue::Object{{"change", change}});
  auto said = JSONValue::readText(answer["said"]);
  if (!said) throw VeltoError::unreadable(kUndoTool);
  return std::move(*said);
}

}  // namespace velto
