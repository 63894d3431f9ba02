// Feedback on an agent's work: AgentsAPI::feedback (a page, one record) and sendFeedback.
#include <set>
#include <string>

#include "client/agents/agents_api.h"
#include "client/agents/agent_feedback.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/server_refusal.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

// One tool serves all three operations, and the input tells it which is meant: the reads send
// "list" or "show", and a write brings its own encoding. The answers are held to different rules.
// A page loses its repeated records, a single read throws when the record isn't the one named, and
// a write with the same mismatch reports it and still returns the record.
constexpr double kTimeout = 30;
constexpr std::string_view kTool = "velto_agent_feedback";

// Filled by position, so the caller has to state the operation again to reach limit and cursor
// after it.
struct ListInput {
  std::string agent;
  std::string operation = "list";
  std::int64_t limit = 0;
  std::optional<std::string> cursor;
};
VELTO_STORED_FIELDS(ListInput, agent, operation, limit, cursor)

struct ShowInput {
  std::string agent;
  std::string operation = "show";
  std::string feedbackId;
};
VELTO_STORED_FIELDS(ShowInput, agent, operation, feedbackId)

}  // namespace

AgentFeedbackPage AgentsAPI::feedback(const std::string& of, const std::optional<std::string>& cursor,
                                      std::int64_t limit) const {
  VELTO_REQUIRE(isRef(of), "an agent is named by its id or @slug");
  VELTO_REQUIRE(limit >= 1 && limit <= 200, "a page of 1 to 200");
  VELTO_REQUIRE(!cursor || reading::hasCharacters(*cursor, 1, AgentFeedbackPage::maxCursor),
                "a cursor the server gave");
  AgentFeedbackPage page =
      tools.call<AgentFeedbackPage>(Tool(std::string(kTool)), ListInput{of, "list", limit, cursor}, kTimeout);
  std::set<std::string> seen;
  // The insert succeeds only for an id not yet seen, so the first record of each id stays, in its
  // place: a, b, a becomes a, b. The set lives for one call, so a record repeated on a later page
  // is not caught here.
  std::erase_if(page.feedback, [&](const AgentFeedback& feedback) { return !seen.insert(feedback.id()).second; });
  VELTO_ENSURE(seen.size() == page.feedback.size(), "each piece of feedback once");
  return page;
}

AgentFeedback AgentsAPI::feedback(const std::string& of, const std::string& id) const {
  VELTO_REQUIRE(isRef(of), "an agent is named by its id or @slug");
  VELTO_REQUIRE(isUUIDString(id), "feedback is named by its id");
  AgentFeedback feedback =
      tools.call<AgentFeedbackAnswer>(Tool(std::string(kTool)), ShowInput{of, "show", id}, kTimeout).feedback;
  // The server may spell the id in another letter case; only a truly different id is thrown.
  if (text::lowercased(feedback.id()) != text::lowercased(id)) throw VeltoError::unreadable(kTool);
  return feedback;
}

AgentFeedback AgentsAPI::sendFeedback(const AgentFeedbackWrite& write) const {
  VELTO_REQUIRE(isRef(write.agent) && write.passesSendRule(),
                "an agent by its id or @slug, and feedback as its operation takes it");
  AgentFeedback feedback =
      tools.call<AgentFeedbackAnswer>(Tool(std::string(kTool)), write.encoded(), kTimeout).feedback;
  // The server has acted: an answer about another record is reported, and what it said
  // happened is returned for the host to re-read.
  if (write.feedbackID && text::lowercased(*write.feedbackID) != text::lowercased(feedback.id())) {
    reading::reportBrokenRule(kTool, "feedback.id", "the feedback written is the one named");
  }
  return feedback;
}

}  // namespace velto
