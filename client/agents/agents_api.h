// AgentsAPI: the client's handle on the person's agent fleet: the fleet list and one agent's
// detail, an agent's runs, the computers and their work, activity and run events, the cards
// agents raised, the keys, the assistant's settings, and the controls that pause, resume,
// wake and tell agents, check a computer's harness and set an agent's approval.
//
// It also holds an agent's work: its spaces, connecting and allowing outside agents, a run's
// detail and control, feedback, edits, instructions and the published desktop releases.
//
// And the setup of a managed agent: the setup change, the owners and caps it may choose, its
// memory state files, and the review of full computer access.
//
// And the agents page: delivery health, the cloud panel and routing, a computer's page and
// who does the work on it, names, faces, devices and grants, what an agent can read; making,
// revoking and setting up agents through setup drafts.
//
// Not the records themselves: each sits in its own header in this folder. Adding an agent
// from the add-agent door is AddAgentAPI (add_agent_api.h), handed out by the spaces API.
#ifndef VELTO_CLIENT_AGENTS_AGENTS_API_H_
#define VELTO_CLIENT_AGENTS_AGENTS_API_H_

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/agents/agent_activity.h"
#include "client/agents/agent_cap_card.h"
#include "client/agents/agent_card.h"
#include "client/agents/agent_connect.h"
#include "client/agents/agent_detail.h"
#include "client/agents/agent_feedback.h"
#include "client/agents/agent_fleet.h"
#include "client/agents/agent_instructions.h"
#include "client/agents/agent_key.h"
#include "client/agents/agent_learned.h"
#include "client/agents/agent_list.h"
#include "client/agents/agent_memory.h"
#include "client/agents/agent_owner.h"
#include "client/agents/agent_reading.h"
#include "client/agents/agent_revoked.h"
#include "client/agents/agent_run.h"
#include "client/agents/agent_run_detail.h"
#include "client/agents/agent_run_page.h"
#include "client/agents/agent_setup_made.h"
#include "client/agents/agent_setup_review.h"
#include "client/agents/agent_space.h"
#include "client/agents/agent_systems.h"
#include "client/agents/agent_waiting_row.h"
#include "client/agents/agents_edit_request.h"
#include "client/agents/agents_machines_request.h"
#include "client/agents/agents_record_computer_access_timing_request.h"
#include "client/agents/agents_revoke_request.h"
#include "client/agents/agents_save_computer_access_request.h"
#include "client/agents/assistant_settings.h"
#include "client/agents/cloud_panel.h"
#include "client/agents/computer_access_review.h"
#include "client/agents/computer_view.h"
#include "client/agents/delivery_view.h"
#include "client/agents/machine_work.h"
#include "client/agents/new_standing_agent.h"
#include "client/agents/restriction_check.h"
#include "client/agents/routing_preference.h"
#include "client/agents/work_view.h"
#include "client/collaboration/session_directory.h"
#include "client/collaboration/session_messages.h"
#include "client/core/date.h"
#include "client/core/held_allow.h"
#include "client/core/json_value.h"
#include "client/core/text.h"
#include "client/core/tool_client.h"
#include "client/memory/local_source.h"

namespace velto {

class Clock;

enum class AgentKind;
enum class SessionMessageGroup;

struct AgentAllowDecision;
struct AgentConnectRequest;
struct AgentEdit;
struct AgentEditAnswer;
struct AgentFeedbackWrite;
struct AgentInstructionsSaved;
struct AgentKeysChoice;
struct AgentReadingChange;
struct AssistantSettingsChange;
struct ComputerAccessChange;
struct MachineWorkChange;
struct ManagedAnswer;
struct ManagedSetupChange;
struct NewStandingAgent;
struct SessionDirectoryQuery;
struct SystemAgent;
struct SystemAgentChoice;
struct WorkChange;

// The record that holds the agents area's operations: made from a tool client
// (`AgentsAPI{tools}`), or handed out by VeltoAPI::agents(). A value, cheap to copy (copies
// share the token provider, the HTTP client and the org scope); safe to share between
// threads; it keeps nothing between calls.
//
// Every operation makes at most one tool call, with a timeout of 30 seconds unless said.
// A broken precondition is reported and throws `UnexpectedFailure` before anything is sent.
// Failures of the call pass through as ToolClient::call throws them; an answer of the wrong
// shape, or one the operation rejects, throws VeltoError unreadable naming the tool.
// Lengths count characters as a person sees them. Agents are named by a reference (isRef):
// an id, "@" and a slug, or "velto".
struct AgentsAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The largest page of runs or events.
  static constexpr std::int64_t maxPage = 100;
  // The longest wait of followRuns, in milliseconds.
  static constexpr std::int64_t maxWaitMs = 15'000;

  // Whether `text` can name an agent, by its id or by its handle: 1 to 200 characters
  // (grapheme clusters) and no U+0020 space. Tabs and newlines do not fail it.
  [[nodiscard]] static bool isRef(std::string_view text) {
    return !text.empty() && text.find(' ') == std::string_view::npos &&
           text::characterCount(text) <= 200;
  }

  // ---- Fleet reads

  // The fleet list (velto_agent_list, "kind" when given). Unreadable when two agents share
  // an id (exact comparison).
  [[nodiscard]] AgentList list(std::optional<AgentKind> kind = std::nullopt) const;

  // One agent's detail (velto_agent_show, "agent" unchanged). Precondition "an agent is
  // named by its id or @slug". Unreadable unless the detail is the agent asked for: for a
  // UUID reference its id, lower-cased, equals the reference lower-cased; otherwise its slug,
  // else its id, lower-cased, equals the reference lower-cased without one leading "@".
  [[nodiscard]] AgentDetail agent(const std::string& reference) const;

  // A page of an agent's runs (velto_run_list: "agent", "cursor" when given, "limit"), cut to
  // the first `limit` runs; the next cursor as sent. Preconditions "an agent is named by its
  // id or @slug" and "a page of 1 to 100".
  [[nodiscard]] AgentRunPage runs(const std::string& agent, const std::optional<std::string>& cursor,
                                  std::int64_t limit) const;

  // The fleet overview (velto_machine_list, {"refreshModels": true} when asked, else {}), as
  // read.
  [[nodiscard]] AgentFleet machines(const AgentsMachinesRequest& request = {}) const;

  // One agent's activity (velto_stream_list: "agentId" unchanged, "limit"): the events with
  // an id, in order, at most `limit`. Preconditions "an agent is named by Core's id" (a
  // UUID) and "a page of 1 to 100".
  [[nodiscard]] std::vector<AgentActivity> activity(const std::string& agentID,
                                                    std::int64_t limit) const;

  // The fleet's recent run events (velto_stream_list: "kind" "run", "limit"): the events
  // with an id, at most `limit`; latest is the page's "latest", else its "cursor".
  // Precondition "a page of 1 to 100".
  [[nodiscard]] AgentRunEvents recentRuns(std::int64_t limit) const;

  // The run events after `after` (velto_stream_list: "kind" "run", "after", "waitMs", how
  // long the server may wait for news): every event with an id; latest is the page's
  // "cursor", else its "latest", else `after`. Preconditions "a cursor the stream gave" (1 to
  // 1000 characters) and "a wait of at most 15 seconds" (0 to 15000).
  [[nodiscard]] AgentRunEvents followRuns(const std::string& after, std::int64_t waitMs) const;

  // The cards agents raised that wait on the person (velto_card_list, "state" "waiting",
  // "limit" 100): the cards with an agent and an id, each id once (the first kept), in order.
  // Unreadable without a "cards" array.
  [[nodiscard]] std::vector<AgentCard> waiting() const;

  // The person's keys as the fleet sees them (velto_keys, {}): each handle once (the first
  // kept), in order. Unreadable without a "keys" array.
  [[nodiscard]] std::vector<AgentKey> keys() const;

  // The assistant's settings (velto_conversation_settings, {}).
  [[nodiscard]] AssistantSettings assistantSettings() const;

  // ---- Agent sessions (defined in client/collaboration)

  // One page of the session directory (velto_session_list: "mode" "directory", "view",
  // "query", "machine" and "repo" when given, "limit", "cursor" when given). Preconditions
  // "bounded directory lookup" (limit 1 to 200, query at most 200 characters), "bounded
  // directory filters" (at most 1000 characters each) and "a bounded opaque directory
  // cursor" (1 to 16000 characters). The page through SessionDirectoryPage::read; then
  // unreadable "session directory view" unless its "scope"."view" is the view asked for.
  [[nodiscard]] SessionDirectoryPage sessions(const SessionDirectoryQuery& query,
                                              const std::optional<std::string>& cursor) const;

  // A page of session messages (velto_inbox_list: "group", "sessionId" and "cursor" when
  // given, "limit"): a group's rows across sessions, or one session's rows of one group or
  // all. Preconditions "every group only for one session's page" (a group or a session),
  // "one exact session, or all of them" and "an opaque bounded cursor" (1 to 500
  // characters each when given), "a page the tool gives" (limit 1 to 50).
  [[nodiscard]] SessionMessagePage messages(std::optional<SessionMessageGroup> group,
                                            const std::optional<std::string>& session,
                                            const std::optional<std::string>& cursor,
                                            std::int64_t limit) const;

  // The latest output of `session` (velto_session_ask: "session", "waitMs" 10000).
  // Precondition "one exact session" (1 to 1000 characters).
  [[nodiscard]] SessionLatestOutput latestOutput(const std::string& session) const;

  // ---- Agent controls

  // Pauses `agent`, or every agent when none is named (velto_agent_pause: "agent", or "all"
  // true; "until" in UTC whole seconds with "Z", "why", each when given); the answer as
  // sent. Preconditions "an agent is named by its id or @slug", "a pause ends at a real
  // time" (after the start of 1970) and "a reason of at most 2000 characters" (not empty).
  [[nodiscard]] JSONValue pause(const std::optional<std::string>& agent,
                                std::optional<Date> until = std::nullopt,
                                const std::optional<std::string>& why = std::nullopt) const;

  // Resumes `agent`, or every agent when none is named (velto_agent_resume: "agent", or
  // "all" true); the answer as sent. Precondition "an agent is named by its id or @slug".
  [[nodiscard]] JSONValue resume(const std::optional<std::string>& agent) const;

  // Wakes `agent` now (velto_agent_wake: "agent"; "deviceId", "harness", "why" when given).
  // Preconditions "an agent is named by its id or @slug", "a machine is named by its device
  // id" (1 to 200 characters), "a harness agents run on, on a machine" (a harness only with
  // a computer, and one of AgentDetail::runHarnessIDs) and "a reason of at most 2000
  // characters" (an empty one is sent).
  [[nodiscard]] AgentWake wake(const std::string& agent, const std::optional<std::string>& on,
                               const std::optional<std::string>& harness,
                               const std::optional<std::string>& why) const;

  // Tells `to` the words `text`, sent untrimmed (velto_tell: "to", "text", "idempotencyKey"
  // `key`); the answer as sent. Preconditions "an agent is named by its id or @slug", "words
  // of at most 16 kB" (not blank, at most 16000 bytes of UTF-8) and "a message key" (1 to
  // 200 characters).
  [[nodiscard]] JSONValue tell(const std::string& to, const std::string& text,
                               const std::string& key) const;

  // Starts a restriction check of `computer`'s `harness` and `model` (velto_agent_restriction
  // _check: "computer", "harness", "model" when given; 75 seconds); the answer's "check".
  // Precondition "a computer and Claude Code or Codex" (computer 1 to 64 characters, harness
  // exactly "claude" or "codex"). Unreadable when "check" does not read.
  [[nodiscard]] RestrictionCheck restrictionCheck(const std::string& computer,
                                                  const std::string& harness,
                                                  const std::optional<std::string>& model) const;

  // Reads the restriction check `id` again ({"checkId"}; 75 seconds). Precondition "a check
  // by its id" (1 to 64 characters). Unreadable when "check" does not read or is another
  // check.
  [[nodiscard]] RestrictionCheck restrictionCheck(const std::string& id) const;

  // Changes the assistant's settings (velto_conversation_settings, the change's encoded
  // form) and gives them as they now stand. Precondition "a change changes something,
  // within its bounds".
  [[nodiscard]] AssistantSettings setAssistantSettings(const AssistantSettingsChange& change) const;

  // Sets whether an agent's grant asks first (velto_grant_set: "agentId", "approvalMode"
  // "confirm" or "auto"); the answer as sent. Precondition "an agent's id or its grant's" (1
  // to 40 characters).
  [[nodiscard]] JSONValue setApproval(const std::string& id, bool asksFirst) const;

  // ---- Work on one computer, named by its device id (a UUID in any letter case, sent as
  // given; precondition "a machine is named by its device id"). The work a change answers
  // with must be that computer's when it names one (compared lower-cased), else unreadable.

  // Asks the computer to restart (velto_computer_restart): the first 600 characters of the
  // answer's "words" when that is not empty, else "Asked." when "asked" is true, else
  // notHeard.
  [[nodiscard]] std::string restart(const std::string& deviceID) const;

  // Pauses all work on the computer (velto_machine_pause: "deviceId", "until" when given).
  // Precondition "a pause ends at a real time".
  [[nodiscard]] MachineWork pauseMachine(const std::string& deviceID,
                                         std::optional<Date> until = std::nullopt) const;

  // Resumes work on the computer (velto_machine_resume).
  [[nodiscard]] MachineWork resumeMachine(const std::string& deviceID) const;

  // Changes who works on the computer (velto_machine_work: "deviceId", "assistant" and
  // "wakeSessions" when set, "agents" as {"agent", "on"} objects when any). Precondition "a
  // change changes something, each agent named once" (not empty, at most 500 switches, each
  // agent a reference, no two equal lower-cased).
  [[nodiscard]] MachineWork setWork(const std::string& deviceID,
                                    const MachineWorkChange& change) const;

  // ---- An agent's spaces (agents_api_spaces.cpp)

  // Puts `agent` into the spaces `add` and takes it out of `remove`, and gives where it then
  // stands (velto_agent_spaces: "agent", "add" and "remove" when not empty). With both
  // empty it only reads. Preconditions "an agent is named by "velto", its id or @slug", "at
  // most 20 spaces each way, by their ids" (AgentSpace::isID) and "a space is added or
  // removed, not both". Unreadable without a "spaces" array.
  [[nodiscard]] AgentSpaces spaces(const std::string& agent, const std::vector<std::string>& add,
                                   const std::vector<std::string>& remove) const;

  // Turns `agent`'s asks-for-me setting in `space` on or off (velto_space_agent_set:
  // "spaceId", "agent", "asksForMe") and gives the answer's "asksForMe", which must be a
  // boolean. Precondition "a space by its id, and an agent by its id or @slug".
  [[nodiscard]] bool asksForMe(const std::string& space, const std::string& agent, bool on) const;

  // Pauses or resumes `agent` in `space` (velto_space_agent_set: "spaceId", "agent",
  // "paused") and gives the answer's "paused", which must be a boolean. Precondition "a
  // space by its id, and an agent other than the Velto" (not exactly "velto").
  [[nodiscard]] bool paused(const std::string& space, const std::string& agent, bool paused) const;

  // ---- Outside agents (agents_api_connect.cpp). The codes never reach a failure's words.

  // Connects a new outside agent (velto_agent_connect, the request's encoded form).
  // Precondition "a named agent, and the keys it is given". Unreadable when the code or the
  // agent's id is empty.
  [[nodiscard]] AgentConnection connect(const AgentConnectRequest& request) const;

  // Allows or denies an agent's request to connect (velto_agent_allow, the decision's
  // encoded form). Precondition "a named request, and the code when it is allowed".
  // Unreadable unless the answer is about the request named (ids compared lower-cased).
  [[nodiscard]] AgentAllowed allow(const AgentAllowDecision& decision) const;

  // ---- Runs in detail (agents_api_runs.cpp)

  // Whether `text` can name a run: 1 to 200 characters, no space and no "/".
  [[nodiscard]] static bool isRunID(std::string_view text);

  // One run (velto_run_show: "runId" unchanged, "effectsCursor" when given). Preconditions
  // "a run is named by its id" and "a cursor the server gave" (1 to 500 characters).
  // Unreadable unless the detail is the run asked for (lower-cased).
  [[nodiscard]] AgentRunDetail run(const std::string& id,
                                   const std::optional<std::string>& effectsCursor = std::nullopt) const;

  // The live part of a run (velto_run_show: "runId", "liveOnly" true), checked as run is.
  [[nodiscard]] AgentRunDetail liveRun(const std::string& id) const;

  // Asks the server to stop a run (velto_run_cancel: "runId", "why" when given,
  // "idempotencyKey"); the answer's "cycle" as a run, none without one. Preconditions "a run
  // is named by its id", "a reason of at most 2000 characters" and "a stop's key" (1 to 200).
  [[nodiscard]] std::optional<AgentRun> cancel(const std::string& run, const std::optional<std::string>& why,
                                               const std::string& key) const;

  // Undoes an effect by its undo id (velto_effect_undo: "effectId"). An id SpacesAPI::isID
  // refuses throws unreadable naming velto_run_show before anything is sent.
  [[nodiscard]] AgentUndo undo(const std::string& effect) const;

  // ---- Feedback (agents_api_feedback.cpp); velto_agent_feedback with "operation".

  // A page of an agent's feedback ("list": "agent", "limit", "cursor" when given), each
  // record once (the first kept). Preconditions "an agent is named by its id or @slug", "a
  // page of 1 to 200" and "a cursor the server gave" (1 to 2000 characters).
  [[nodiscard]] AgentFeedbackPage feedback(const std::string& of, const std::optional<std::string>& cursor,
                                           std::int64_t limit) const;

  // One feedback record ("show": "agent", "feedbackId" as given). Precondition "feedback is
  // named by its id" (a UUID). Unreadable unless it is the record asked for.
  [[nodiscard]] AgentFeedback feedback(const std::string& of, const std::string& id) const;

  // Gives, revises or withdraws feedback (the write's encoded form) and gives the record
  // after it. Precondition "an agent by its id or @slug, and feedback as its operation takes
  // it"; postcondition "the feedback written is the one named".
  [[nodiscard]] AgentFeedback sendFeedback(const AgentFeedbackWrite& write) const;

  // ---- Edits (agents_api_edit.cpp)

  // Edits an agent's standing setup made from `revision` (velto_agent_edit: "agent",
  // "expectedRevision", "why" when given, "dryRun" only as true, and the edit's fields).
  // Preconditions "an agent is named by its id or @slug", "a revision is not negative", "an
  // edit changes something", "limits are whole numbers, not negative", "a reason of at
  // most 2000 characters", then "a schedule is set or removed, not both".
  [[nodiscard]] AgentEditAnswer edit(const AgentsEditRequest& request) const;

  // ---- Instructions (agents_api_instructions.cpp)

  // An agent's skill bundle (velto_agent_skill_show: "agent"). Unreadable without a skill
  // file.
  [[nodiscard]] AgentInstructions instructions(const std::string& of) const;

  // Saves a whole bundle (velto_agent_skill_set: "agent", "files" as passed, "baseVersion"
  // when given, "idempotencyKey"). Preconditions "an agent is named by its id or @slug", "a
  // skill bundle has a SKILL.md" (and at most 200 files), "a version is counted from 1" and
  // "a save's key" (8 to 200 characters).
  [[nodiscard]] AgentInstructionsSaved saveInstructions(const std::string& of,
                                                        const std::vector<AgentInstructions::File>& files,
                                                        std::optional<std::int64_t> baseVersion,
                                                        const std::string& key) const;

  // ---- Published releases (agents_api_releases.cpp)

  // The published desktop versions by pointer name (MachineVersion::pointers), read with
  // plain GETs of "/dl/<pointer>" on the server's origin (no token; same-origin redirects
  // only). A pointer that does not read is left out; a cancelled task ends the reading with
  // what was read. Never fails.
  [[nodiscard]] std::map<std::string, std::string> publishedReleases() const;

  // ---- Outside agent systems (agents_api_systems.cpp) and what an agent learned
  // (agents_api_learned.cpp)

  // What the person's outside systems show (velto_agent_systems: {"look": true} and 90
  // seconds when `look`, asking the computers to look again; else {}). A server without the
  // tool gives AgentSystemsRead::empty(). Unreadable without a "keys" array.
  [[nodiscard]] AgentSystemsRead systems(bool look) const;

  // Chooses which agents of the key join and how far each reaches (velto_agent_system_set:
  // "keyId", "agents" as the choices' encoded forms) and gives the key as it now stands.
  // Preconditions "a key and at most 32 choices", "each agent by its name" and "how long,
  // only for Full computer". Unreadable unless the answer's "key" is the key sent (exactly).
  [[nodiscard]] SystemKey chooseSystemAgents(const std::string& keyID,
                                             const std::vector<SystemAgentChoice>& choices) const;

  // Sets the key aside (velto_agent_system_set: "keyId", "remove" true). Precondition "a
  // key". Unreadable unless the answer's "removed" is true.
  void setSystemAside(const std::string& keyID) const;

  // Adds a system that runs on a server (POST /api/v1/agent-systems/server: "system", "url",
  // "apiKey", "agent", "approvals" true): the new key, or the approval to give first.
  // Preconditions "a system Velto reaches" ("hermes" or "openclaw") and "an address, a key
  // and a profile the route takes" (1 to 500, 600 and 64 characters). An address that is
  // not http(s) with a host, or holds a control character, throws invalid_input before
  // anything is sent. The api key never reaches a failure's words. Unreadable ("adding the
  // server") without an approval or a key.
  [[nodiscard]] SystemServerAnswer addSystemServer(const std::string& system, const std::string& url,
                                                   const std::string& apiKey, const std::string& agent) const;

  // The one-time sign-in of `agent` of `key` (velto_agent_system_connect: "keyId", "agent").
  // Preconditions "an agent of the key that reaches its Velto from a server" and "a key and
  // an agent a path holds". Unreadable ("connecting <shown name> to your Velto") without a
  // usable code.
  [[nodiscard]] SystemConnectCode connectSystemAgent(const SystemKey& key, const SystemAgent& agent) const;

  // What `agent` learned (velto_agent_feedback: "agent", "operation" "learned"), read from
  // any answer. Precondition "an agent is named by its id or @slug".
  [[nodiscard]] AgentLearned learned(const std::string& agent) const;

  // Corrects a fact of `agent` in the person's words (velto_remember: "text" untrimmed,
  // "agent", "supersedes" `handle`, "fromUser" true, "idempotencyKey" "app-correct:", the
  // handle without "o/", ":" and correctionDigest(text)). Preconditions "an agent is named
  // by its id or @slug", "a fact by its o/ handle" ("o/" and 38 characters in all) and "the
  // person's words" (not blank, at most 20000 characters).
  void correctFact(const std::string& agent, const std::string& handle, const std::string& text) const;

  // Forgets a fact (velto_forget: "handle", "why", "idempotencyKey" "app-forget:" and the
  // handle without "o/"). Precondition "a fact by its o/ handle".
  void forgetFact(const std::string& handle) const;

  // Marks a message of a conversation as feedback for `agent` (velto_agent_feedback:
  // "operation" "give", "fromMessage" true, "about" with both ids lower-cased,
  // "idempotencyKey" "app-mark:", the agent lower-cased, ":" and the message lower-cased, so
  // one message marked for two agents is two pieces of work). Preconditions "an agent is
  // named by its id or @slug" and "a message of a conversation, by id" (UUIDs).
  [[nodiscard]] AgentFeedback markFeedback(const std::string& agent, const std::string& conversation,
                                           const std::string& message) const;

  // The 64-bit FNV-1a hash of the UTF-8 bytes of `text`, in lower-case hexadecimal without
  // leading zeros.
  [[nodiscard]] static std::string correctionDigest(std::string_view text);

  // The words addSystemServer refuses an address with.
  static constexpr std::string_view systemAddressRefused =
      "That address isn't one Velto can reach. Use an http or https address with a host.";

  // What restart gives when the computer said it was asked.
  static constexpr std::string_view asked = "Asked.";
  // What restart gives when nothing on the computer heard it.
  static constexpr std::string_view notHeard =
      "Nothing on that computer can hear a restart from here.";

  // ---- Folder sources of the person's computers (agents_api_folder_sources.cpp). Ids are
  // UUIDs in any letter case, sent lower-cased; one that is not fails with VeltoError
  // invalid_input and the operation's message before anything is sent. An idempotency key has
  // 8 to 200 characters and is sent as given (precondition "an idempotency key of 8 to 200
  // characters"). An answer that does not read throws VeltoError unreadable naming the tool.

  // The folder sources, only those of the computer `deviceID` when given
  // (velto_source_list, "deviceId" when given, else {}): the first 200 sources that read,
  // each id once in the place of its first appearance, and the first 10 gaps that are
  // strings of 1 to 500 characters once trimmed. Throws invalid_input "You have no such
  // computer." for an id that is no UUID. With a computer, every source must lie on it
  // (LocalSource::isOn), else the answer is unreadable; the postcondition "only the
  // computer's own folders" then holds.
  [[nodiscard]] LocalSourcesRead sources(const std::optional<std::string>& deviceID = std::nullopt) const;

  // Makes the copy `connectorInstanceID` the home of the source `sourceID`
  // (velto_source_home_move: "sourceId", "connectorInstanceId", "idempotencyKey"). Throws
  // invalid_input "Velto couldn't name that copy." when either id is no UUID. Unreadable
  // unless the answer is about that source.
  [[nodiscard]] SourceHomeMove makeHome(const std::string& sourceID,
                                        const std::string& connectorInstanceID,
                                        const std::string& key) const;

  // Undoes the move `moveID` of the home of `sourceID` (velto_source_home_move: "sourceId",
  // "undoes", "idempotencyKey"). Throws invalid_input "Velto couldn't name that move." when
  // either id is no UUID. Unreadable unless the answer is about that source.
  [[nodiscard]] SourceHomeMove undoHomeMove(const std::string& sourceID, const std::string& moveID,
                                            const std::string& key) const;

  // Undoes the merge `mergeID` (velto_source_merge_undo: "mergeId", "idempotencyKey"). Throws
  // invalid_input "Velto couldn't name that merge." when the id is no UUID.
  [[nodiscard]] SourceMergeUndo undoMerge(const std::string& mergeID, const std::string& key) const;

  // ---- Managed agent setup (agents_api_managed.cpp)

  // Changes a managed agent's setup (velto_agent_setup, the change's encoded form) and gives
  // the answer as decoded. Precondition "a named agent, at the revision seen" (isRef, a
  // revision of at least 1); a change that does not encode is refused before sending.
  // Unreadable unless the answer's slug, else its id, lower-cased, is the agent asked for
  // lower-cased without one leading "@".
  [[nodiscard]] ManagedAnswer setup(const ManagedSetupChange& change) const;

  // The owners an agent can work for (velto_status, {}): each "orgs" entry with an id of 1
  // to 64 characters, each id once, then the "org" when its id is new; current is the
  // "org"'s id as sent. Unreadable when no owner is read. "orgs" has no bound of its own: its
  // first reading::kListBound elements are read.
  [[nodiscard]] AgentOwners owners() const;

  // The caps that may be assigned (velto_caps, {}), through a tool client acting in `org`
  // when one is given: the "caps" objects not in a space with a "capId", each once (the
  // first kept). Precondition "an org by its id" (1 to 64 characters). Unreadable without a
  // "caps" array. "caps" has no bound of its own: its first reading::kListBound elements are
  // read.
  [[nodiscard]] std::vector<CandidateCap> candidateCaps(const std::optional<std::string>& org) const;

  // Reads an agent's memory state file (velto_agent_state: "agent", "name"). Preconditions
  // "an agent is named by its id or @slug" and "a state's name" (isStateName). Unreadable
  // when the answer names another file.
  [[nodiscard]] AgentMemoryRead memory(const std::string& of, const std::string& name) const;

  // Corrects a memory state file over the version read (velto_agent_state: "agent",
  // "name", "text", "expectedRevision" `baseVersion`). The checks of memory, then "a
  // correction over the version read" (1 to 1,000,000 bytes of text, a version of 0 or
  // more). Unreadable when the answer names another file.
  [[nodiscard]] AgentMemoryRead correctMemory(const std::string& of, const std::string& name,
                                              const std::string& text, std::int64_t baseVersion) const;

  // Whether `name` can name a memory state file: a lower-case ASCII letter followed by up
  // to 80 lower-case letters, digits, "_", "." or "-".
  [[nodiscard]] static bool isStateName(std::string_view name);

  // The computer access review of `agent` (GET /api/v1/agents/<agent>/computer-access).
  // Precondition "an agent by its id" (a UUID). None from a server without the review (a
  // 404 whose reason is "access_review_unsupported", or not_found "no such endpoint");
  // unreadable naming "computer access" when a rule of AgentAccessPreview::read fails.
  [[nodiscard]] std::optional<AgentAccessPreview> computerAccess(const std::string& agent) const;

  // Saves the access chosen for `agent` (POST on the same path: "mutationKey", "review",
  // "access", and for full access "deviceId", "harness" and "lasts"; the journey id as its
  // header when given). Preconditions "an agent and one action key" (both UUIDs) and "the
  // server's reviewed selection" (a review of 1 to 7000 characters); a full change must also
  // keep ComputerAccessChange's own rules. Unreadable naming "computer access receipt" when
  // the receipt does not read or does not match the change.
  [[nodiscard]] AgentAccessReceipt saveComputerAccess(const AgentsSaveComputerAccessRequest& request) const;

  // Sends a timing beacon of the computer access review (POST /api/v1/perf). Reports "a
  // computer access timing step" (a UUID journey; "review" or "save") and "a known phase
  // with bounded elapsed time" (intent, feedback, receipt, ready or terminal; 0 to 120000
  // ms), and sends all the same. Never fails: a VeltoError or a cancellation is dropped, any
  // other failure reported.
  void recordComputerAccessTiming(const AgentsRecordComputerAccessTimingRequest& request) const;

  // ---- The agents page and the computer page (agents_api_page.cpp). Argument failures the
  // person can mend throw VeltoError invalid_input with the words given, before sending.

  // The idempotency keys of dropMessage begin with this: the word that marks keys made by
  // this app, a colon, "drop" and a colon. The same in every build and on every call.
  static constexpr std::string_view dropPrefix = "app:drop:";

  // How delivery is going (velto_delivery_health, {}): the answer's "plain" read by
  // DeliveryView::read; unreadable when it does not read.
  [[nodiscard]] DeliveryView delivery() const;

  // Stops one waiting message (velto_message_handle: "messageId", "action" "stop",
  // "idempotencyKey" dropPrefix and `key`, so a repeated call repeats the key); the answer
  // as sent. Precondition "a key this app made" (1 to 280 characters). Throws invalid_input
  // "Velto couldn't name that message." for an id that is not 1 to 200 characters as given.
  [[nodiscard]] JSONValue dropMessage(const std::string& messageID, const std::string& key) const;

  // The cloud panel (velto_cloud_show: "memoryInventory" false, "nativeSessions" the flag).
  [[nodiscard]] CloudPanel cloud(bool withSessions) const;

  // Lets the assistant answer from the cloud, or not (velto_cloud_enable or
  // velto_cloud_disable, {}), and gives the panel as it then stands.
  [[nodiscard]] CloudPanel setCloud(bool on) const;

  // Chooses the person's own coding session the assistant takes up, or none
  // (velto_conversation_settings: "nativeSession" the text, or null); the answer as sent.
  // Throws invalid_input "Velto couldn't name that session." for a session that is not 1 to
  // 300 characters as given.
  [[nodiscard]] JSONValue setCloudSession(const std::optional<std::string>& session) const;

  // The routing preferences (velto_routing_preferences, {}), by RoutingPreference::list.
  [[nodiscard]] std::vector<RoutingPreference> routing() const;

  // Removes the preference of `repository` (velto_routing_preferences: "remove"
  // {"repository"}) and gives those that remain. Throws invalid_input "Velto couldn't name
  // that project." for more than 300 characters; the empty text is sent.
  [[nodiscard]] std::vector<RoutingPreference> removeRouting(const std::string& repository) const;

  // One computer's page and the server's gaps beside it (velto_computer_show: "deviceId" as
  // given): the "computer" read by ComputerView::read and the first 20 "gaps" strings of 1
  // to 1000 characters trimmed. Throws invalid_input "You have no such computer." unless the
  // id is a UUID as given. Unreadable when the view does not read or is another computer's
  // (ids compared lower-cased).
  [[nodiscard]] std::pair<ComputerView, std::vector<std::string>> computer(const std::string& deviceID) const;

  // What waits for a computer or an app (velto_agent_waiting: "for"): the rows among the
  // first 1000 of "rows" that read. Precondition "a computer or an app" (exactly "computer"
  // or "app"). Unreadable without a "rows" array.
  [[nodiscard]] std::vector<AgentWaitingRow> waitingFor(const std::string& what) const;

  // Names a session, or takes its name away (velto_collaboration_name: "contextId"
  // lower-cased, "name" trimmed or null); the answer as sent. Throws invalid_input "Velto
  // couldn't find that session." unless the id is a UUID, and "Say what you call it, on one
  // line, in 80 characters or fewer." for a name that, trimmed, is not 1 to 80 characters or
  // holds a control character.
  [[nodiscard]] JSONValue nameSession(const std::string& sessionID, const std::optional<std::string>& name) const;

  // Renames a connection (velto_agent_rename: "agent" as given, "name" trimmed); the answer
  // as sent. Throws invalid_input "Velto couldn't name that connection." unless
  // SpacesAPI::isID takes the reference, and "Say what you call it, in 80 characters or
  // fewer." for a name that, trimmed, is not 1 to 80 characters.
  [[nodiscard]] JSONValue renameConnection(const std::string& agent, const std::string& name) const;

  // Gives an agent a face, or takes it away (velto_agent_face: "agent" lower-cased, "face"
  // trimmed or null), and gives the face the server now holds: the answer's "agent"."face"
  // when AgentMarks::emoji takes it, else none. Throws invalid_input "Velto couldn't name
  // that agent." unless the id is a UUID, and "Pick one emoji." for a face AgentMarks::emoji
  // refuses.
  [[nodiscard]] std::optional<std::string> setFace(const std::string& agentID,
                                                   const std::optional<std::string>& face) const;

  // Signs a device out (velto_device_revoke: "deviceId" as given); the answer as sent.
  // Throws invalid_input "Velto couldn't name that device." for an id that is not 1 to 200
  // characters as given.
  [[nodiscard]] JSONValue signOutDevice(const std::string& deviceID) const;

  // Changes what a connection's grant may use (velto_grant_set: "agentId" the grant id;
  // "keys" "all" or [{"keyId"}...] when given; "approvalMode" "confirm" or "auto" when
  // given); the answer as sent. Precondition "a change changes something". Throws
  // invalid_input "Velto couldn't name that connection's grant." for a grant id that is not
  // 1 to 40 characters as given (so do the two below).
  [[nodiscard]] JSONValue setGrant(const std::string& grantID, const std::optional<AgentKeysChoice>& keys,
                                   std::optional<bool> asksFirst) const;

  // Gives the grant all connections for a short, undoable while (velto_grant_set:
  // "agentId", "keys" "all", "hold" true): the held Allow (HeldAllow::of at `clock`'s time;
  // null: Clock::system()), or none when the change was not held. Unreadable when the held
  // change's undo is not a velto_grant_set call.
  [[nodiscard]] std::optional<HeldAllow> giveAllConnections(
      const std::string& grantID, const Clock* clock = nullptr) const;

  // Takes all connections back (velto_grant_set: "agentId", "undo" true); the answer is not
  // read.
  void undoAllConnections(const std::string& grantID) const;

  // ---- Who does the work on a computer (agents_api_work.cpp). Each sends "deviceId"
  // exactly as given and reads the whole answer with WorkView::read; a page that does not
  // read, or is another computer's (ids compared lower-cased), is unreadable naming the
  // tool. Precondition "a computer by its device id" (a UUID) unless said.

  // What a computer's tool may do about Velto in the tool's own setup.
  static constexpr std::array<std::string_view, 4> toolVeltoActs{"take_out", "connect", "replace_edit",
                                                                 "keep_edit"};

  // The computer's work page (velto_computer_work: {"deviceId"}).
  [[nodiscard]] WorkView computerWork(const std::string& deviceID) const;

  // Makes one change (velto_computer_work_set: "deviceId" and the change's member).
  [[nodiscard]] WorkView setComputerWork(const std::string& deviceID, const WorkChange& change) const;

  // Acts on Velto's place in a tool's own setup (velto_computer_tool_velto: "deviceId",
  // "harness", "act"). Preconditions "a computer and a tool" (a UUID and a harness that is
  // not empty) and "one of the four" (toolVeltoActs).
  [[nodiscard]] WorkView toolVelto(const std::string& deviceID, const std::string& harness,
                                   const std::string& act) const;

  // Asks the server to check the computer again (velto_computer_check: {"deviceId"}).
  [[nodiscard]] WorkView checkComputerWork(const std::string& deviceID) const;

  // ---- What an agent may read (agents_api_reading.cpp). Precondition "an agent is named by
  // its id or @slug" (SpacesAPI::isID).

  // What the person can choose for `of` to read (velto_agent_show: "agent", "readingChoices"
  // true), read from the whole answer.
  [[nodiscard]] AgentReadingChoices readingChoices(const std::string& of) const;

  // Changes what an agent reads (velto_agent_reading, the change's encoded form; a change
  // that does not encode is refused before sending) and gives the reading now in force.
  // Unreadable when the answer's "reading" does not read.
  [[nodiscard]] AgentReading setReading(const AgentReadingChange& change) const;

  // ---- Making and revoking agents (agents_api_create.cpp)

  // Makes a standing agent (velto_agent_create, the value's encoded form) and gives the
  // answer as sent. Precondition "a standing agent as it may be made" (every rule of
  // NewStandingAgent::make). Unreadable when the answer does not read, or its agent's slug,
  // lower-cased, is not the slug asked for.
  [[nodiscard]] AgentCreated create(const NewStandingAgent& agent) const;

  // The conversation that belongs to `of` (velto_agent_conversation: "agent"). Precondition
  // "an agent is named by its id or @slug". Unreadable without a conversation whose "id" is
  // a non-empty string.
  [[nodiscard]] AgentConversation conversation(const std::string& of) const;

  // Revokes `agent` (velto_agent_revoke: "agent"; "why" when given; "revokeCaps" true only
  // when set). Preconditions "an agent is named by its id, its grant's or its @slug" and "a
  // reason of at most 2000 characters" (1 to 2000 as given). Unreadable unless the answer
  // reads as AgentRevoked.
  [[nodiscard]] AgentRevoked revoke(const AgentsRevokeRequest& request) const;

  // ---- Setup drafts (agents_api_setup_drafts.cpp). Each makes one call of
  // velto_agent_draft (apply: velto_agent_draft_apply; undo: velto_permission_undo) and
  // reads the answer's "draft" with AgentSetupReview::read; a draft that does not read is
  // unreadable naming the tool. The review given back carries the version and hash the next
  // operation must send. Identifiers are texts SpacesAPI::isID takes.

  // Starts a draft from the person's words ("action" "create", "org", "words" the job,
  // "fields" {"job"} with "spaces" [{"spaceId", "level" "here"}] when a space is named,
  // "ready" true; the job goes untrimmed both times). Preconditions "the job in the person's
  // words" (not blank, at most 4000 characters as given), "a target organization"
  // ("personal" or an identifier) and "a Space by id when one is named".
  [[nodiscard]] AgentSetupReview startSetupDraft(const std::string& job, const std::string& org,
                                                 const std::optional<std::string>& space) const;

  // Reads the draft `draftID` ("action" "read", "draftId"). Precondition "a draft by id".
  [[nodiscard]] AgentSetupReview setupDraft(const std::string& draftID) const;

  // Asks the server to fill the draft in ("action" "ask", "draftId", "version").
  // Precondition "the exact draft reviewed" (an identifier and a version above 0).
  [[nodiscard]] AgentSetupReview fillSetupDraft(const AgentSetupReview& review) const;

  // Edits the draft ("action" "update", "draftId", "version", "fields" the edits, "org" and
  // "ready" when given). Precondition "at least one edit" (an org, or some fields; ready
  // alone is none).
  [[nodiscard]] AgentSetupReview updateSetupDraft(const AgentSetupReview& review,
                                                  const std::map<std::string, JSONValue>& fields,
                                                  const std::optional<std::string>& org = std::nullopt,
                                                  std::optional<bool> ready = std::nullopt) const;

  // Drops the draft ("action" "drop", "draftId", "version"). Precondition "the exact draft
  // reviewed". Unreadable unless the answer's "draft"."status" is exactly "dropped".
  void dropSetupDraft(const AgentSetupReview& review) const;

  // Applies the draft (velto_agent_draft_apply: "draftId", "version", "reviewHash",
  // "confirmedFullAccess"), read as AgentSetupMade; unreadable naming the tool when it names
  // neither an agent nor a problem. Precondition "a ready draft and its required computer
  // confirmation": the review is ready, and a review with a full access warning needs
  // `confirmedFullAccess`. The host confirms full computer access with the person first.
  [[nodiscard]] AgentSetupMade applySetupDraft(const AgentSetupReview& review, bool confirmedFullAccess) const;

  // Undoes the permission change `change` (velto_permission_undo: "change") and gives what
  // the server said. Precondition "a permission change by id". Unreadable when "said" has no
  // display text.
  [[nodiscard]] std::string undoSetupDraft(const std::string& change) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENTS_API_H_
