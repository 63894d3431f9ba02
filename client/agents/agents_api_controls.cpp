// The agent controls of AgentsAPI: pause, resume, wake, tell, restriction checks, the
// assistant's settings and an agent's approval.
#include "client/agents/agents_api.h"

#include <algorithm>
#include <utility>

#include "client/agents/agent_detail.h"
#include "client/agents/agent_run_page.h"
#include "client/agents/assistant_settings.h"
#include "client/agents/restriction_check.h"
#include "client/core/answer_reading.h"
#include "client/core/date_time_text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

// Each operation checks its arguments, packs them into a small input struct or an encoded change,
// and makes one tool call. Some answers go back as plain JSON for the caller to read, others as
// typed results. Restriction checks take a longer way: their JSON passes through checkOf, which
// picks out the check or throws. No state is kept between calls, so the caller holds on to a
// check's id to ask about it again.
constexpr double kTimeout = 30;
// Applies to both restrictionCheck overloads, so asking about a check by its id may wait as long
// as the call that names a computer.
constexpr double kCheckTimeout = 75;
constexpr std::string_view kCheckTool = "velto_agent_restriction_check";

// Shared by pause and resume. fleetInput sets exactly one of agent and all; until and why are
// filled in by pause alone, so resume sends neither.
struct FleetInput {
  std::optional<std::string> agent;
  std::optional<bool> all;
  std::optional<std::string> until;
  std::optional<std::string> why;
};
VELTO_STORED_FIELDS(FleetInput, agent, all, until, why)

struct WakeInput {
  std::string agent;
  std::optional<std::string> deviceId;
  std::optional<std::string> harness;
  std::optional<std::string> why;
};
VELTO_STORED_FIELDS(WakeInput, agent, deviceId, harness, why)

struct TellInput {
  // tell fills these by position and all three are strings, so a change of their order would still
  // compile and would send the words as the recipient.
  std::string to;
  std::string text;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(TellInput, to, text, idempotencyKey)

struct CheckInput {
  // One restrictionCheck overload fills computer, harness and perhaps model, the other checkId
  // alone, so the two kinds of input never mix.
  std::optional<std::string> computer;
  std::optional<std::string> harness;
  std::optional<std::string> model;
  std::optional<std::string> checkId;
};
VELTO_STORED_FIELDS(CheckInput, computer, harness, model, checkId)

struct GrantInput {
  std::string agentId;
  std::string approvalMode;
};
VELTO_STORED_FIELDS(GrantInput, agentId, approvalMode)

// The agent named, or every agent.
FleetInput fleetInput(const std::optional<std::string>& agent) {
  FleetInput input;
  if (agent) {
    input.agent = agent;
  } else {
    // Every agent is asked for outright, not by leaving the agent out and sending an empty input.
    input.all = true;
  }
  return input;
}

// No agent passes, because pause and resume then mean all of them. An empty string is not the same
// as none: it goes to isRef like any other name.
bool isOptionalRef(const std::optional<std::string>& agent) {
  return !agent || AgentsAPI::isRef(*agent);
}

// An absent reason passes whatever the minimum. The minimum decides whether a given one may be
// empty: pause asks for 1 character, wake for 0.
bool isReason(const std::optional<std::string>& why, std::size_t min) {
  return !why || reading::hasCharacters(*why, min, 2000);
}

bool isHarness(std::string_view harness) {
  return std::find(AgentDetail::runHarnessIDs.begin(), AgentDetail::runHarnessIDs.end(), harness) !=
         AgentDetail::runHarnessIDs.end();
}

// The answer's "check", which must read.
RestrictionCheck checkOf(const JSONValue& answer) {
  auto check = RestrictionCheck::read(answer["check"]);
  if (!check) throw VeltoError::unreadable(kCheckTool);
  return std::move(*check);
}

}  // namespace

JSONValue AgentsAPI::pause(const std::optional<std::string>& agent, std::optional<Date> until,
                           const std::optional<std::string>& why) const {
  VELTO_REQUIRE(isOptionalRef(agent), "an agent is named by its id or @slug");
  VELTO_REQUIRE(!until || *until > Date{}, "a pause ends at a real time");
  VELTO_REQUIRE(isReason(why, 1), "a reason of at most 2000 characters");
  FleetInput input = fleetInput(agent);
  if (until) input.until = date_time_text::writeDateTime(*until, false);
  input.why = why;
  return tools.call<JSONValue>("velto_agent_pause", input, kTimeout);
}

JSONValue AgentsAPI::resume(const std::optional<std::string>& agent) const {
  VELTO_REQUIRE(isOptionalRef(agent), "an agent is named by its id or @slug");
  return tools.call<JSONValue>("velto_agent_resume", fleetInput(agent), kTimeout);
}

AgentWake AgentsAPI::wake(const std::string& agent, const std::optional<std::string>& on,
                          const std::optional<std::string>& harness,
                          const std::optional<std::string>& why) const {
  VELTO_REQUIRE(isRef(agent), "an agent is named by its id or @slug");
  VELTO_REQUIRE(!on || reading::hasCharacters(*on, 1, 200), "a machine is named by its device id");
  // A harness needs a machine beside it: a harness without one fails, while a machine without a
  // harness passes.
  VELTO_REQUIRE(!harness || (on && isHarness(*harness)), "a harness agents run on, on a machine");
  VELTO_REQUIRE(isReason(why, 0), "a reason of at most 2000 characters");
  return tools.call<AgentWake>("velto_agent_wake", WakeInput{agent, on, harness, why}, kTimeout);
}

JSONValue AgentsAPI::tell(const std::string& to, const std::string& text,
                          const std::string& key) const {
  VELTO_REQUIRE(isRef(to), "an agent is named by its id or @slug");
  // Two measures are used. The trimmed words must hold something, so blanks alone fail, but the
  // limit counts the bytes of the untrimmed text, which is what gets sent: 8000 letters of two
  // bytes each make 16000 and just pass.
  VELTO_REQUIRE(!text::trimmed(text).empty() && text.size() <= 16000, "words of at most 16 kB");
  VELTO_REQUIRE(reading::hasCharacters(key, 1, 200), "a message key");
  return tools.call<JSONValue>("velto_tell", TellInput{to, text, key}, kTimeout);
}

RestrictionCheck AgentsAPI::restrictionCheck(const std::string& computer, const std::string& harness,
                                             const std::optional<std::string>& model) const {
  // The two harnesses are listed here and isHarness is not asked, so adding one to runHarnessIDs
  // doesn't widen this check.
  VELTO_REQUIRE(reading::hasCharacters(computer, 1, 64) && (harness == "claude" || harness == "codex"),
                "a computer and Claude Code or Codex");
  const CheckInput input{computer, harness, model, std::nullopt};
  return checkOf(tools.call<JSONValue>(Tool(std::string(kCheckTool)), input, kCheckTimeout));
}

RestrictionCheck AgentsAPI::restrictionCheck(const std::string& id) const {
  VELTO_REQUIRE(reading::hasCharacters(id, 1, 64), "a check by its id");
  const CheckInput input{std::nullopt, std::nullopt, std::nullopt, id};
  RestrictionCheck check =
      checkOf(tools.call<JSONValue>(Tool(std::string(kCheckTool)), input, kCheckTimeout));
  // The ids must match exactly, letter case included, so a check other than the one asked about is
  // never returned.
  if (check.id != id) throw VeltoError::unreadable(kCheckTool);
  return check;
}

AssistantSettings AgentsAPI::setAssistantSettings(const AssistantSettingsChange& change) const {
  VELTO_REQUIRE(!change.isEmpty() && change.isWithinBounds(),
                "a change changes something, within its bounds");
  return tools
      .call<AssistantSettingsAnswer>("velto_conversation_settings", change.encoded(), kTimeout)
      .settings;
}

JSONValue AgentsAPI::setApproval(const std::string& id, bool asksFirst) const {
  VELTO_REQUIRE(reading::hasCharacters(id, 1, 40), "an agent's id or its grant's");
  // The flag travels as a word: true becomes "confirm", false becomes "auto".
  return tools.call<JSONValue>("velto_grant_set", GrantInput{id, asksFirst ? "confirm" : "auto"},
                               kTimeout);
}

}  // namespace velto
