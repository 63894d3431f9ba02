// AddAgentAPI: the operations behind adding an agent: fetch what the add-agent door offers,
// prepare a setup draft for a harness on one of the person's computers, add a running agent
// session to spaces under a name, and add an agent to a space.
//
// Not the offer itself (add_choices.h) nor the setup drafts it starts (AgentsAPI, read with
// AgentsAPI::setupDraft). Handed out by SpacesAPI::addAgentAPI().
#ifndef VELTO_CLIENT_AGENTS_ADD_AGENT_API_H_
#define VELTO_CLIENT_AGENTS_ADD_AGENT_API_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/agents/add_choices.h"
#include "client/core/tool_client.h"

namespace velto {

// The record of the add-agent operations, over the tool client of the SpacesAPI it came
// from. A value, cheap to copy; safe to share between threads; it keeps nothing between
// calls.
//
// Every server exchange is one tool call with a 30-second timeout. A broken precondition is
// reported and throws UnexpectedFailure before anything is sent; a failed call passes
// through unchanged and ends the operation, and calls already made are not undone.
struct AddAgentAPI {
  // One space and the level the agent is to reach in it: "here", "folders",
  // "full_computer", or any other level text, which is passed on as it is.
  using Level = std::pair<std::string, std::string>;

  // The tool client every operation calls through.
  ToolClient tools;

  // The longest job of a prepared draft, in UTF-16 code units.
  static constexpr std::size_t maxJobUnits = 40'000;
  // The words prepareHarness refuses a harness or computer with.
  static constexpr std::string_view harnessUnavailable =
      "This harness or computer is unavailable for agent setup.";
  // The words prepareHarness refuses a long job with.
  static constexpr std::string_view jobTooLong = "Use up to 40,000 characters for the job.";

  // What the door offers (velto_agent_add_choices: "spaceId" when a space is given, else
  // {}), read by AddChoices::read. Precondition "a space by id, or none" (SpacesAPI::isID).
  // Throws VeltoError unreadable naming "Add an agent" when the offer does not read, or when
  // it names a space although none was asked for, or none although one was (the
  // postcondition "the door asked" is reported then).
  [[nodiscard]] AddChoices choices(const std::optional<std::string>& spaceID) const;

  // Prepares a setup draft for `harness` named `name` (velto_agent_draft: "action" "create",
  // "words" the job, "fields" {"name", "job", "advanced" {"harness", "machine" {"deviceId",
  // "required" true}}, "spaces"}, "ready" true) and gives the new draft's id. The job is
  // `job` as given when it is not blank, else "Do what you're asked, with <name> on
  // <computer>."; each level becomes {"spaceId", "level"}, with "computer" the harness's
  // device id for "folders" and "full_computer". Precondition "a name for the agent" (1 to
  // 80 characters trimmed; the trimmed name is sent). Throws invalid_input
  // harnessUnavailable unless the harness is "claude" or "codex" on a device named by a
  // UUID, and jobTooLong for a job of more than 40,000 UTF-16 code units, before sending.
  // Unreadable naming "velto_agent_draft" without a "draft"."id" that SpacesAPI::isID takes.
  [[nodiscard]] std::string prepareHarness(const AddHarness& harness, const std::string& name,
                                           const std::optional<std::string>& job,
                                           const std::vector<Level>& levels) const;

  // Adds the running session to spaces under `name`: velto_collaboration_name {"contextId",
  // "name" trimmed}, then velto_space_agent_set {"spaceId", "agent" "session:<contextId>",
  // "level" "here"} for every level in order, then again with the level for every one that
  // is not "here". Answers are not read. Precondition "a name for the session" (1 to 80
  // characters trimmed).
  //
  // Mind: this raises the session to any level of the list, "full_computer" included, and
  // the server asks for no confirmation here (unlike AgentsAPI::applySetupDraft, which sends
  // confirmedFullAccess). The host confirms full computer access with the person before it
  // passes such a level. A failed call leaves the calls already made in place: the name may
  // be set and some spaces may hold the session at "here" or at their level.
  void addSession(const AddSession& session, const std::string& name, const std::vector<Level>& levels) const;

  // Adds `agent` to `spaceID` at "here" (velto_space_agent_set {"spaceId", "agent",
  // "level" "here"}); the answer is not read. Precondition "a space and an agent"
  // (SpacesAPI::isID takes the space, and the agent is not empty).
  void addHere(const std::string& spaceID, const std::string& agent) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_ADD_AGENT_API_H_
