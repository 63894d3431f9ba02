// The rows of the agents area: the fleet, runs, feedback, setups and drafts, adding an
// agent, and the cap writer's runs.
#include <memory>

#include "client/agents/add_agent_api.h"
#include "client/agents/agent_activity.h"
#include "client/agents/agent_cap_card.h"
#include "client/agents/agent_card.h"
#include "client/agents/agent_connect.h"
#include "client/agents/agent_detail.h"
#include "client/agents/agent_edit.h"
#include "client/agents/agent_feedback.h"
#include "client/agents/agent_fleet.h"
#include "client/agents/agent_key.h"
#include "client/agents/agent_kind.h"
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
#include "client/agents/agents_api.h"
#include "client/agents/assistant_settings.h"
#include "client/agents/builder_runs_api.h"
#include "client/agents/cloud_panel.h"
#include "client/agents/computer_access_review.h"
#include "client/agents/computer_view.h"
#include "client/agents/delivery_view.h"
#include "client/agents/machine_work.h"
#include "client/agents/managed_setup_change.h"
#include "client/agents/new_standing_agent.h"
#include "client/agents/restriction_check.h"
#include "client/agents/routing_preference.h"
#include "client/agents/work_view.h"
#include "client/collaboration/session_directory.h"
#include "client/collaboration/session_messages.h"
#include "client/core/clock.h"
#include "client/core/held_allow.h"
#include "client/core/json_value.h"
#include "client/memory/local_source.h"
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

namespace {

// Written with its leading @ wherever a row addresses an agent by handle. The create row gives the
// slug as plain "scout", without the sign.
constexpr const char* kAgent = "@scout";
// Fills whichever id a row needs, be it a computer, a session or a piece of feedback, so the same
// value does not mean the same thing across rows.
constexpr const char* kUUID = "5f0c6e2a-8d4b-4c1e-9a7f-3b2d1e0c9a8b";
// For calls that take two ids, such as markFeedback and makeHome. A value different from kUUID
// keeps the two arguments distinguishable in a request.
constexpr const char* kOtherUUID = "0d9e8f7a-6b5c-4d3e-8f2a-1b0c9d8e7f6a";
// The key sent along with writes such as tell, cancel, sendFeedback, saveInstructions and
// makeHome. The rows share it, so the same key reaches different kinds of write.
constexpr const char* kKey = "app-key-0001";
// Passed as it stands where a call takes a plain space, and wrapped in std::string where the
// argument is optional, as in startSetupDraft and choices.
constexpr const char* kSpace = "space-1";
// A fact's handle: "o/" and 36 characters.
constexpr const char* kFact = "o/5f0c6e2a-8d4b-4c1e-9a7f-3b2d1e0c9a8b";

// The common check of the four rows whose calls answer with a WorkView: computerWork,
// setComputerWork, toolVelto and checkComputerWork. A list added to WorkView needs one line here
// to be covered in all four.
void checkWork(const WorkView& work) {
  keepsBound(work.connectedNames);
  // Rows have a limit of their own, 40, while the names above fall under the one keepsBound
  // applies when none is given.
  keepsBound(work.rows, 40);
}

// A reviewed draft at version 3, ready to apply.
AgentSetupReview review() {
  // Returned by value, so a row gets its own draft and cannot disturb the next. The fill, update,
  // drop and apply rows start from it, and its id matches the one that the setupDraft row reads.
  AgentSetupReview draft;
  draft.id = "draft-1";
  draft.version = 3;
  // The count comes first in this constructor: 64 copies of the letter a. With the arguments
  // swapped it would still compile and give 97 copies of the character with code 64.
  draft.hash = std::string(64, 'a');
  // Readiness is stated twice, as this text and as the flag on the next line. Keep them in step,
  // or the draft contradicts itself when it is applied.
  draft.status = "ready";
  draft.ready = true;
  return draft;
}

// The key and agent of an outside system that reaches its Velto from a server.
SystemKey systemKey() {
  // Built by hand instead of read from the api, so that the connectSystemAgent row does not depend
  // on what the systems call answers.
  SystemKey key;
  key.keyID = "key-1";
  key.name = "Hermes on the server";
  key.system = "hermes";
  key.systemName = "Hermes";
  key.state = "on";
  key.health = "ok";
  SystemAgent agent;
  agent.name = "helper";
  agent.shownName = "Helper";
  // The path repeats the key's id and the agent's name: "key-1" and "helper" give
  // /agents/systems/key-1/helper. A change to keyID or name above has to be made here too.
  agent.connectPath = "/agents/systems/key-1/helper";
  // Copies the agent into the key, so its fields must be filled before this line. At least one
  // agent is needed, because the row that uses this key takes agents.front(), which is undefined
  // on an empty vector.
  key.agents.push_back(agent);
  return key;
}

}  // namespace

// Builds the table in three groups: AgentsAPI through api.agents(), AddAgentAPI made from
// api.tools within the row, and BuilderRunsAPI through api.runs(). Names are not unique:
// restrictionCheck, feedback and startAuthor appear twice, once per overload, so code that looks
// up a row by name must expect more than one match.
std::vector<Operation> agentsOperations() {
  return {
      {"AgentsAPI::list",
       [](const VeltoAPI& api) {
         // Asks for the standing kind alone; agents of another kind are not requested by this row.
         const AgentList list = api.agents().list(AgentKind::standing);
         keepsBound(list.agents);
       }},
      {"AgentsAPI::agent",
       [](const VeltoAPI& api) {
         const AgentDetail detail = api.agents().agent(kAgent);
         // Rules and runs may be absent, which is accepted and skipped. A present but empty list
         // still goes to the check. The test must come before the dereference.
         if (detail.rules) keepsBound(*detail.rules);
         if (detail.runs) keepsBound(*detail.runs);
       }},
      {"AgentsAPI::runs", [](const VeltoAPI& api) { keepsBound(api.agents().runs(kAgent, std::nullopt, 25).runs, 25); }},
      {"AgentsAPI::machines",
       [](const VeltoAPI& api) {
         // Five parts of the fleet are optional, and each has its own test, so a missing one does
         // not keep the others from being checked. Joining the tests into one condition would lose
         // that.
         const AgentFleet fleet = api.agents().machines({.refreshModels = true});
         if (fleet.machines) keepsBound(*fleet.machines);
         if (fleet.devices) keepsBound(*fleet.devices);
         if (fleet.liveCycles) keepsBound(*fleet.liveCycles);
         if (fleet.agentsWaiting) keepsBound(*fleet.agentsWaiting);
         if (fleet.signIns) keepsBound(*fleet.signIns);
       }},
      {"AgentsAPI::activity", [](const VeltoAPI& api) { keepsBound(api.agents().activity(kUUID, 30), 30); }},
      {"AgentsAPI::recentRuns", [](const VeltoAPI& api) { keepsBound(api.agents().recentRuns(40).events, 40); }},
      {"AgentsAPI::followRuns", [](const VeltoAPI& api) { keepsBound(api.agents().followRuns("cursor-1", 0).events); }},
      {"AgentsAPI::waiting", [](const VeltoAPI& api) { keepsBound(api.agents().waiting(), 100); }},
      {"AgentsAPI::keys", [](const VeltoAPI& api) { keepsBound(api.agents().keys()); }},
      {"AgentsAPI::assistantSettings", [](const VeltoAPI& api) { static_cast<void>(api.agents().assistantSettings()); }},
      {"AgentsAPI::sessions",
       [](const VeltoAPI& api) {
         // The page size is stated twice, as the 50 given to the query and as the limit on the
         // sessions that come back. The row is about an answer not exceeding what was asked for,
         // so the two numbers change together.
         const auto query = SessionDirectoryQuery::make(SessionDirectoryView::observed, std::string("tests"),
                                                        std::nullopt, std::nullopt, 50);
         keepsBound(api.agents().sessions(query, std::nullopt).sessions, 50);
       }},
      {"AgentsAPI::messages",
       [](const VeltoAPI& api) {
         // As with sessions, the 20 asked for is also the limit checked. Both optional filters are
         // left empty.
         keepsBound(api.agents().messages(SessionMessageGroup::yourAgents, std::nullopt, std::nullopt, 20).messages, 20);
       }},
      {"AgentsAPI::latestOutput", [](const VeltoAPI& api) { static_cast<void>(api.agents().latestOutput("session-1")); }},
      {"AgentsAPI::pause",
       [](const VeltoAPI& api) {
         // The end of the pause is a fixed moment, not one counted from now, so the request is the
         // same on each run. 1893456000 / 86400 = 21915 without remainder, a whole number of days.
         // The resume row below passes no agent at all.
         static_cast<void>(api.agents().pause(std::string(kAgent), Date(std::chrono::seconds(1893456000)),
                                              std::string("Holiday")));
       }},
      {"AgentsAPI::resume", [](const VeltoAPI& api) { static_cast<void>(api.agents().resume(std::nullopt)); }},
      {"AgentsAPI::wake",
       [](const VeltoAPI& api) {
         // All three optional arguments are filled, so the row covers the fullest form of the
         // call.
         static_cast<void>(api.agents().wake(kAgent, std::string(kUUID), std::string("claude"), std::string("Look now")));
       }},
      {"AgentsAPI::tell", [](const VeltoAPI& api) { static_cast<void>(api.agents().tell(kAgent, "Hello there", kKey)); }},
      {"AgentsAPI::restrictionCheck",
       [](const VeltoAPI& api) { static_cast<void>(api.agents().restrictionCheck("computer-1", "codex", std::nullopt)); }},
      {"AgentsAPI::restrictionCheck",
       [](const VeltoAPI& api) { static_cast<void>(api.agents().restrictionCheck("check-1")); }},
      {"AgentsAPI::setAssistantSettings",
       [](const VeltoAPI& api) {
         // Sets the first value and leaves the others out. The device has no empty value here:
         // leaving it alone is said with Device::keep(), not with nullopt.
         const auto change = AssistantSettingsChange::make(true, std::nullopt, AssistantSettingsChange::Device::keep(),
                                                           std::nullopt);
         static_cast<void>(api.agents().setAssistantSettings(change));
       }},
      {"AgentsAPI::setApproval", [](const VeltoAPI& api) { static_cast<void>(api.agents().setApproval("grant-1", true)); }},
      {"AgentsAPI::restart", [](const VeltoAPI& api) { static_cast<void>(api.agents().restart(kUUID)); }},
      {"AgentsAPI::pauseMachine", [](const VeltoAPI& api) { static_cast<void>(api.agents().pauseMachine(kUUID)); }},
      {"AgentsAPI::resumeMachine", [](const VeltoAPI& api) { static_cast<void>(api.agents().resumeMachine(kUUID)); }},
      {"AgentsAPI::setWork",
       [](const VeltoAPI& api) {
         // Combines a machine-wide value with a list holding one switch for one agent; the middle
         // argument stays empty.
         const auto change = MachineWorkChange::make(true, std::nullopt, {MachineWorkChange::Switch::make(kAgent, true)});
         static_cast<void>(api.agents().setWork(kUUID, change));
       }},
      {"AgentsAPI::spaces",
       [](const VeltoAPI& api) { keepsBound(api.agents().spaces(kAgent, {kSpace}, {}).spaces); }},
      {"AgentsAPI::asksForMe", [](const VeltoAPI& api) { static_cast<void>(api.agents().asksForMe(kSpace, kAgent, true)); }},
      {"AgentsAPI::paused", [](const VeltoAPI& api) { static_cast<void>(api.agents().paused(kSpace, kAgent, true)); }},
      {"AgentsAPI::connect",
       [](const VeltoAPI& api) {
         // Limits the keys to a named one, where the allow row and the setGrant row use
         // AgentKeysChoice::all(). Between them the rows cover both forms of the choice.
         const auto request = AgentConnectRequest::make("Outside helper", AgentKeysChoice::only({"key-1"}), true);
         static_cast<void>(api.agents().connect(request));
       }},
      {"AgentsAPI::allow",
       [](const VeltoAPI& api) {
         // The decision is made as a value first and then sent, so a change to its contents is
         // made in make and not in the call to allow.
         const auto decision = AgentAllowDecision::make("registration-1", true, std::string("ABCD-1234"),
                                                        AgentKeysChoice::all(), false, true);
         static_cast<void>(api.agents().allow(decision));
       }},
      {"AgentsAPI::run", [](const VeltoAPI& api) { static_cast<void>(api.agents().run("run-1", std::string("effects-2"))); }},
      {"AgentsAPI::liveRun", [](const VeltoAPI& api) { static_cast<void>(api.agents().liveRun("run-1")); }},
      {"AgentsAPI::cancel",
       [](const VeltoAPI& api) { static_cast<void>(api.agents().cancel("run-1", std::string("Not needed"), kKey)); }},
      {"AgentsAPI::undo", [](const VeltoAPI& api) { static_cast<void>(api.agents().undo("effect-1")); }},
      {"AgentsAPI::feedback",
       [](const VeltoAPI& api) { keepsBound(api.agents().feedback(kAgent, std::nullopt, 50).feedback, 50); }},
      {"AgentsAPI::feedback", [](const VeltoAPI& api) { static_cast<void>(api.agents().feedback(kAgent, std::string(kUUID))); }},
      {"AgentsAPI::sendFeedback",
       [](const VeltoAPI& api) {
         // The arguments are positional and four of them are empty, one before the text and three
         // after it. Count them when editing: a text moved by one place may still compile and land
         // in a different field.
         const auto write = AgentFeedbackWrite::make(kAgent, AgentFeedbackWrite::Operation::give, std::nullopt,
                                                     std::string("Shorter replies, please."), std::nullopt,
                                                     std::nullopt, std::nullopt, kKey);
         static_cast<void>(api.agents().sendFeedback(write));
       }},
      {"AgentsAPI::edit",
       [](const VeltoAPI& api) {
         // Names the purpose alone, so the other members of the edit keep their defaults. The edit
         // is sent as a dry run against revision 4.
         const AgentEdit change = AgentEdit::make({.purpose = std::string("Keep the inbox tidy")});
         static_cast<void>(api.agents().edit(
             {.agent = kAgent, .revision = 4, .change = change, .why = std::string("Clearer purpose"), .dryRun = true}));
       }},
      {"AgentsAPI::instructions",
       [](const VeltoAPI& api) { keepsBound(api.agents().instructions(kAgent).files, 200); }},
      {"AgentsAPI::saveInstructions",
       [](const VeltoAPI& api) {
         // The file's text has line breaks inside it and at its end, so the row also covers
         // content of more than one line.
         const auto file = AgentInstructions::File::make("SKILL.md", "# Scout\nLook around.\n", std::nullopt);
         static_cast<void>(api.agents().saveInstructions(kAgent, {file}, 2, kKey));
       }},
      {"AgentsAPI::publishedReleases", [](const VeltoAPI& api) { static_cast<void>(api.agents().publishedReleases()); }},
      {"AgentsAPI::systems",
       [](const VeltoAPI& api) {
         // Three lists are bounded at the top. After that the keys are opened down to their
         // agents, while setups and looked are counted without looking inside.
         const AgentSystemsRead read = api.agents().systems(false);
         keepsBound(read.keys);
         keepsBound(read.setups);
         keepsBound(read.looked);
         // Walks key by key, then agent by agent, as the path to check sits on the innermost
         // level. A key without agents adds no paths and is no failure.
         for (const SystemKey& key : read.keys) {
           keepsBound(key.agents);
           keepsBound(key.warnings);
           for (const SystemAgent& agent : key.agents) staysOnSite(agent.connectPath);
         }
       }},
      {"AgentsAPI::chooseSystemAgents",
       [](const VeltoAPI& api) {
         // The choice names "helper", the agent that systemKey() also uses. The answer is a single
         // key, so its agents are checked here directly; its warnings are checked in the systems
         // row alone.
         const SystemKey key = api.agents().chooseSystemAgents(
             "key-1", {SystemAgentChoice("helper", true, AgentSystemLevel::local)});
         keepsBound(key.agents);
         for (const SystemAgent& agent : key.agents) staysOnSite(agent.connectPath);
       }},
      {"AgentsAPI::setSystemAside", [](const VeltoAPI& api) { api.agents().setSystemAside("key-1"); }},
      {"AgentsAPI::addSystemServer",
       [](const VeltoAPI& api) {
         static_cast<void>(api.agents().addSystemServer("hermes", "https://hermes.example.com", "sk-test-1", "default"));
       }},
      {"AgentsAPI::connectSystemAgent",
       [](const VeltoAPI& api) {
         // The key is named so that both arguments come from the same object: front() refers into
         // key.agents, and the key lives until the lambda ends. Two calls to systemKey() would
         // pass an agent that belongs to a different copy.
         const SystemKey key = systemKey();
         static_cast<void>(api.agents().connectSystemAgent(key, key.agents.front()));
       }},
      {"AgentsAPI::learned",
       [](const VeltoAPI& api) {
         // Lessons are a plain list and are checked in any case, while facts are optional and may
         // be missing without failing the row.
         const AgentLearned learned = api.agents().learned(kAgent);
         keepsBound(learned.lessons);
         if (learned.facts) keepsBound(*learned.facts);
       }},
      {"AgentsAPI::correctFact", [](const VeltoAPI& api) { api.agents().correctFact(kAgent, kFact, "Ada likes tea."); }},
      {"AgentsAPI::forgetFact", [](const VeltoAPI& api) { api.agents().forgetFact(kFact); }},
      {"AgentsAPI::markFeedback",
       [](const VeltoAPI& api) { static_cast<void>(api.agents().markFeedback(kAgent, kUUID, kOtherUUID)); }},
      {"AgentsAPI::sources",
       [](const VeltoAPI& api) {
         // Sources and gaps have separate limits, 200 and 10, so a long list of gaps fails even
         // when the sources are few.
         const LocalSourcesRead read = api.agents().sources(std::string(kUUID));
         keepsBound(read.sources, 200);
         keepsBound(read.gaps, 10);
       }},
      {"AgentsAPI::makeHome", [](const VeltoAPI& api) { static_cast<void>(api.agents().makeHome(kUUID, kOtherUUID, kKey)); }},
      {"AgentsAPI::undoHomeMove",
       [](const VeltoAPI& api) { static_cast<void>(api.agents().undoHomeMove(kUUID, kOtherUUID, kKey)); }},
      {"AgentsAPI::undoMerge", [](const VeltoAPI& api) { static_cast<void>(api.agents().undoMerge(kUUID, kKey)); }},
      {"AgentsAPI::setup",
       [](const VeltoAPI& api) {
         // Left non-const because the change is filled in after make: make fixes the agent and the
         // number 2, and then the name is assigned. Whatever is not assigned stays as make left
         // it.
         ManagedSetupChange change = ManagedSetupChange::make(kAgent, 2);
         change.name = "Scout";
         const ManagedAnswer answer = api.agents().setup(change);
         static_cast<void>(answer);
       }},
      {"AgentsAPI::owners", [](const VeltoAPI& api) { keepsBound(api.agents().owners().owners); }},
      {"AgentsAPI::candidateCaps", [](const VeltoAPI& api) { keepsBound(api.agents().candidateCaps(std::string("org-1"))); }},
      {"AgentsAPI::memory", [](const VeltoAPI& api) { static_cast<void>(api.agents().memory(kAgent, "notes.md")); }},
      {"AgentsAPI::correctMemory",
       [](const VeltoAPI& api) { static_cast<void>(api.agents().correctMemory(kAgent, "notes.md", "Tea, not coffee.", 3)); }},
      {"AgentsAPI::computerAccess", [](const VeltoAPI& api) { static_cast<void>(api.agents().computerAccess(kUUID)); }},
      {"AgentsAPI::saveComputerAccess",
       [](const VeltoAPI& api) {
         // The agent is given as a UUID here and not as the @ handle, like the computerAccess row
         // above. The mutation key is the other UUID, so the two cannot be taken for one another
         // in the request.
         static_cast<void>(api.agents().saveComputerAccess({.agent = kUUID,
                                                            .review = "review-1",
                                                            .mutationKey = kOtherUUID,
                                                            .change = ComputerAccessChange::restricted()}));
       }},
      {"AgentsAPI::recordComputerAccessTiming",
       [](const VeltoAPI& api) {
         // The time has a fraction, 120.5, so the row covers a value that is not a whole number.
         // The call is written without a cast, as its result is not used.
         api.agents().recordComputerAccessTiming({.journey = kUUID, .step = "review", .phase = "ready", .ms = 120.5});
       }},
      {"AgentsAPI::delivery",
       [](const VeltoAPI& api) {
         // One read supplies all three lists, and they are held to the same default limit; the
         // entries themselves are not opened.
         const DeliveryView view = api.agents().delivery();
         keepsBound(view.items);
         keepsBound(view.lines);
         keepsBound(view.refusals);
       }},
      {"AgentsAPI::dropMessage", [](const VeltoAPI& api) { static_cast<void>(api.agents().dropMessage("message-1", kKey)); }},
      {"AgentsAPI::cloud",
       [](const VeltoAPI& api) {
         // Providers are limited to 10 both here and in the setCloud row, so the two numbers
         // belong together. The native sessions are optional and are checked when present.
         const CloudPanel panel = api.agents().cloud(true);
         keepsBound(panel.providers, 10);
         if (panel.nativeSessions) keepsBound(*panel.nativeSessions);
       }},
      {"AgentsAPI::setCloud", [](const VeltoAPI& api) { keepsBound(api.agents().setCloud(true).providers, 10); }},
      {"AgentsAPI::setCloudSession",
       [](const VeltoAPI& api) { static_cast<void>(api.agents().setCloudSession(std::string("session-1"))); }},
      {"AgentsAPI::routing", [](const VeltoAPI& api) { keepsBound(api.agents().routing()); }},
      {"AgentsAPI::removeRouting", [](const VeltoAPI& api) { keepsBound(api.agents().removeRouting("velto/client")); }},
      {"AgentsAPI::computer",
       [](const VeltoAPI& api) {
         // A structured binding has to name both parts of the answer, though the check concerns
         // the gaps alone. Their limit is 20 here, against 10 in the sources row.
         const auto [view, gaps] = api.agents().computer(kUUID);
         keepsBound(gaps, 20);
       }},
      {"AgentsAPI::waitingFor",
       [](const VeltoAPI& api) {
         // Kept in a local because the rows are used twice, first for their count and then for
         // their paths. The limit is 1000, ten times that of the waiting row.
         const std::vector<AgentWaitingRow> rows = api.agents().waitingFor("computer");
         keepsBound(rows, 1000);
         for (const AgentWaitingRow& row : rows) staysOnSite(row.path);
       }},
      {"AgentsAPI::nameSession", [](const VeltoAPI& api) { static_cast<void>(api.agents().nameSession(kUUID, std::string("Tests"))); }},
      {"AgentsAPI::renameConnection",
       [](const VeltoAPI& api) { static_cast<void>(api.agents().renameConnection("agent-1", "Helper")); }},
      {"AgentsAPI::setFace", [](const VeltoAPI& api) { static_cast<void>(api.agents().setFace(kUUID, std::string("🦊"))); }},
      {"AgentsAPI::signOutDevice", [](const VeltoAPI& api) { static_cast<void>(api.agents().signOutDevice("device-1")); }},
      {"AgentsAPI::setGrant",
       [](const VeltoAPI& api) { static_cast<void>(api.agents().setGrant("grant-1", AgentKeysChoice::all(), true)); }},
      {"AgentsAPI::giveAllConnections",
       [](const VeltoAPI& api) {
         // The clock lives in a temporary shared_ptr, which is destroyed at the end of this full
         // statement. The raw pointer from get() is therefore valid during the call and not after
         // it. If the clock moves to a statement of its own, it needs a named shared_ptr that
         // outlives the call.
         static_cast<void>(
             api.agents().giveAllConnections("grant-1", std::make_shared<ManualClock>().get()));
       }},
      {"AgentsAPI::undoAllConnections", [](const VeltoAPI& api) { api.agents().undoAllConnections("grant-1"); }},
      {"AgentsAPI::computerWork", [](const VeltoAPI& api) { checkWork(api.agents().computerWork(kUUID)); }},
      {"AgentsAPI::setComputerWork",
       [](const VeltoAPI& api) {
         // The change is wrapped twice: a Use of "claude", switched on, inside a WorkChange. The
         // view that comes back is checked in the same way as that of a plain read.
         checkWork(api.agents().setComputerWork(kUUID, WorkChange{WorkChange::Use{"claude", true}}));
       }},
      {"AgentsAPI::toolVelto", [](const VeltoAPI& api) { checkWork(api.agents().toolVelto(kUUID, "codex", "connect")); }},
      {"AgentsAPI::checkComputerWork", [](const VeltoAPI& api) { checkWork(api.agents().checkComputerWork(kUUID)); }},
      {"AgentsAPI::readingChoices", [](const VeltoAPI& api) { keepsBound(api.agents().readingChoices(kAgent).choices); }},
      {"AgentsAPI::setReading",
       [](const VeltoAPI& api) {
         // Mode none needs no further choices, so the change is sent just as make returns it.
         AgentReadingChange change = AgentReadingChange::make(kAgent, AgentReading::Mode::none);
         static_cast<void>(api.agents().setReading(change));
       }},
      {"AgentsAPI::create",
       [](const VeltoAPI& api) {
         // The slug is "scout" without the @, which the other rows put before it when they address
         // the agent. Members not named keep their defaults.
         static_cast<void>(api.agents().create(NewStandingAgent::make({.slug = "scout",
                                                                       .purpose = "Keep the inbox tidy"})));
       }},
      {"AgentsAPI::conversation", [](const VeltoAPI& api) { static_cast<void>(api.agents().conversation(kAgent)); }},
      {"AgentsAPI::revoke",
       [](const VeltoAPI& api) {
         // Asks for the caps to be revoked along with the agent, so the row covers the wider of
         // the two forms.
         static_cast<void>(
             api.agents().revoke({.agent = kAgent, .why = std::string("No longer used"), .revokeCaps = true}));
       }},
      {"AgentsAPI::startSetupDraft",
       [](const VeltoAPI& api) {
         static_cast<void>(api.agents().startSetupDraft("Sort my mail each morning", "personal", std::string(kSpace)));
       }},
      {"AgentsAPI::setupDraft", [](const VeltoAPI& api) { static_cast<void>(api.agents().setupDraft("draft-1")); }},
      {"AgentsAPI::fillSetupDraft", [](const VeltoAPI& api) { static_cast<void>(api.agents().fillSetupDraft(review())); }},
      {"AgentsAPI::updateSetupDraft",
       [](const VeltoAPI& api) {
         // The draft and the changes travel separately: review() supplies the draft at version 3,
         // and the list holds the one field to change. The new name is wrapped in JSONValue, as a
         // field's value need not be text.
         static_cast<void>(api.agents().updateSetupDraft(review(), {{"name", JSONValue("Scout")}}));
       }},
      {"AgentsAPI::dropSetupDraft", [](const VeltoAPI& api) { api.agents().dropSetupDraft(review()); }},
      {"AgentsAPI::applySetupDraft", [](const VeltoAPI& api) { static_cast<void>(api.agents().applySetupDraft(review(), true)); }},
      {"AgentsAPI::undoSetupDraft", [](const VeltoAPI& api) { static_cast<void>(api.agents().undoSetupDraft("change-1")); }},

      {"AddAgentAPI::choices",
       [](const VeltoAPI& api) {
         // The client is a temporary made from the tools for this one call; the choices are held
         // by value, so they can still be read after it is gone.
         const AddChoices choices = AddAgentAPI{api.tools}.choices(std::string(kSpace));
         keepsBound(choices.groups);
         keepsBound(choices.spaces);
         keepsBound(choices.levels);
         // Goes two levels down, from the groups to their rows, to reach the links. Folds are
         // bounded as a list and not opened, so links inside them would not be checked here.
         for (const AddGroup& group : choices.groups) {
           keepsBound(group.rows);
           keepsBound(group.folds);
           // Names the permitted kind of link as httpsOrApp, where the account rows leave that to
           // the default of opensOnly.
           for (const AddRow& row : group.rows) opensOnly(row.url, links::httpsOrApp);
         }
       }},
      {"AddAgentAPI::prepareHarness",
       [](const VeltoAPI& api) {
         // Describes the harness by its id, shown name, device and computer, and the call adds the
         // name for the new agent. The space and "here" stand together in the inner braces as one
         // entry.
         const AddHarness harness{.id = "claude", .name = "Claude Code", .deviceID = kUUID, .computer = "Ada's Mac"};
         static_cast<void>(AddAgentAPI{api.tools}.prepareHarness(harness, "Scout", std::nullopt, {{kSpace, "here"}}));
       }},
      {"AddAgentAPI::addSession",
       [](const VeltoAPI& api) {
         // The folder is left out explicitly. The space is again paired with "here", as in
         // prepareHarness, while the addHere row below passes the space and the agent as plain
         // arguments.
         AddAgentAPI{api.tools}.addSession(AddSession{.contextID = kUUID, .harness = "session", .folder = std::nullopt}, "Tests", {{kSpace, "here"}});
       }},
      {"AddAgentAPI::addHere", [](const VeltoAPI& api) { AddAgentAPI{api.tools}.addHere(kSpace, kAgent); }},

      {"BuilderRunsAPI::startAuthor",
       [](const VeltoAPI& api) {
         // The overload with separate arguments. It shares its row name with the next one, which
         // passes a single struct, so both need a look when startAuthor changes.
         static_cast<void>(api.runs().startAuthor("A cap that reads my calendar", std::string("Calendar"), 3600,
                                                  std::string(kSpace)));
       }},
      {"BuilderRunsAPI::startAuthor",
       [](const VeltoAPI& api) {
         // The struct form starts from a template, made from a template id and a conversation id,
         // and gives a short request. Its other members are not named and so take their defaults.
         static_cast<void>(api.runs().startAuthor(
             {.request = "Like this one", .from = AuthorTemplate::make("template-1", "conversation-1")}));
       }},
      {"BuilderRunsAPI::startImprove",
       [](const VeltoAPI& api) {
         // Names the version to improve and leaves the last argument empty, so the row covers the
         // call with one of the two optional values set.
         static_cast<void>(api.runs().startImprove("cap-1", "Answer shorter", std::string("version-1"), std::nullopt));
       }},
      {"BuilderRunsAPI::startAnswer", [](const VeltoAPI& api) { static_cast<void>(api.runs().startAnswer("session-1", "Yes")); }},
      {"BuilderRunsAPI::startAssistant",
       [](const VeltoAPI& api) { static_cast<void>(api.runs().startAssistant(AssistantTurn::start("Connect my mail"))); }},
      {"BuilderRunsAPI::show", [](const VeltoAPI& api) { static_cast<void>(api.runs().show("run-1", 3, 0)); }},
      {"BuilderRunsAPI::list", [](const VeltoAPI& api) { keepsBound(api.runs().list(), BuilderRunsAPI::maxListed); }},
      {"BuilderRunsAPI::dismiss", [](const VeltoAPI& api) { api.runs().dismiss("run-1"); }},
      {"BuilderRunsAPI::stop", [](const VeltoAPI& api) { static_cast<void>(api.runs().stop("run-1")); }},
      {"BuilderRunsAPI::pickUp", [](const VeltoAPI& api) { static_cast<void>(api.runs().pickUp("run-1")); }},
  };
}

}  // namespace velto::fuzz
