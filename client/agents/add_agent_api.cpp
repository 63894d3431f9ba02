/*
 * Turns what the person picked at the add-agent door into tool calls, each made through call with
 * the same timeout. The argument checks come before the first request, so a refused name or id
 * leaves the server untouched. choices and prepareHarness read their answers and throw on one they
 * cannot use, while addSession and addHere discard theirs and count a call that did not throw as
 * done. addSession makes several calls in an order that matters: the name first, then "here" in
 * each space, then the other levels.
 */
#include "client/agents/add_agent_api.h"

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/json_value.h"
#include "client/core/server_refusal.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {
namespace {

// Seconds for one call, not for a whole operation. addSession with two spaces, one of them above
// "here", makes four calls (name, two at "here", one raise) and so may take up to 120 seconds.
constexpr double kTimeout = 30;
constexpr std::string_view kChoicesTool = "velto_agent_add_choices";
constexpr std::string_view kDraftTool = "velto_agent_draft";
constexpr std::string_view kNameTool = "velto_collaboration_name";
constexpr std::string_view kSetTool = "velto_space_agent_set";
constexpr std::string_view kHere = "here";

// Measures the trimmed name, which is also the form the callers send: "  Bo  " counts as 2
// characters, and a name of spaces alone counts as 0 and fails.
bool isName(const std::string& name) { return text::hasCharacterCount(text::trimmed(name), 1, 80); }

// The levels whose draft entry must say which computer is reached. The match is exact, so a level
// text not listed here goes out without a "computer".
bool reachesComputer(const std::string& level) { return level == "folders" || level == "full_computer"; }

JSONValue call(const ToolClient& tools, std::string_view tool, JSONValue::Object input) {
  return tools.call<JSONValue>(Tool(std::string(tool)), JSONValue(std::move(input)), kTimeout);
}

void setLevel(const ToolClient& tools, const std::string& spaceID, const std::string& agent,
              const std::string& level) {
  (void)call(tools, kSetTool, JSONValue::Object{{"spaceId", spaceID}, {"agent", agent}, {"level", level}});
}

}  // namespace

AddChoices AddAgentAPI::choices(const std::optional<std::string>& spaceID) const {
  VELTO_REQUIRE(!spaceID || SpacesAPI::isID(*spaceID), "a space by id, or none");
  JSONValue::Object input;
  if (spaceID) input.insertOrAssign("spaceId", *spaceID);
  AddChoices choices = AddChoices::read(call(tools, kChoicesTool, std::move(input)));
  // The server answered for another door than the one asked (the fleet for a space, a space
  // for the fleet, or another space): an answer this app cannot use.
  if (choices.spaceID != spaceID) throw reading::refuse(AddChoices::answerName, "space", "the door asked");
  return choices;
}

std::string AddAgentAPI::prepareHarness(const AddHarness& harness, const std::string& name,
                                        const std::optional<std::string>& job,
                                        const std::vector<Level>& levels) const {
  VELTO_REQUIRE(isName(name), "a name for the agent");
  // The offer's reader takes any string as harness id and any non-empty device id, so a harness
  // taken from a valid row can still be refused here.
  if ((harness.id != "claude" && harness.id != "codex") || !isUUIDString(harness.deviceID)) {
    throw VeltoError::invalidInput(std::string(harnessUnavailable));
  }
  // A blank job counts as none. For a harness "Codex" on "Studio" the text becomes "Do what you're
  // asked, with Codex on Studio." A job that is not blank keeps its outer spaces, unlike the name.
  const std::string words = job && !text::trimmed(*job).empty()
                                ? *job
                                : "Do what you're asked, with " + harness.name + " on " + harness.computer + ".";
  // Checked on the final words, so the built sentence is bounded too. Exactly 40,000 units pass; a
  // character outside the Basic Multilingual Plane counts as two.
  if (text::utf16Count(words) > maxJobUnits) throw VeltoError::invalidInput(std::string(jobTooLong));

  JSONValue::Array spaces;
  for (const auto& [spaceID, level] : levels) {
    JSONValue::Object entry{{"spaceId", spaceID}, {"level", level}};
    // The same device id goes into "machine" below, so the spaces and the agent itself point at
    // one computer.
    if (reachesComputer(level)) entry.insertOrAssign("computer", harness.deviceID);
    spaces.push_back(JSONValue(std::move(entry)));
  }
  JSONValue::Object machine{{"deviceId", harness.deviceID}, {"required", true}};
  JSONValue::Object advanced{{"harness", harness.id}, {"machine", std::move(machine)}};
  JSONValue::Object fields{{"name", std::string(text::trimmed(name))},
                           {"job", words},
                           {"advanced", std::move(advanced)},
                           {"spaces", std::move(spaces)}};
  const JSONValue answer = call(
      tools, kDraftTool,
      JSONValue::Object{{"action", "create"}, {"words", words}, {"fields", std::move(fields)}, {"ready", true}});
  // The call has already returned here, so throwing does not take back a draft the server may have
  // made.
  const auto id = reading::string(answer["draft"]["id"]);
  if (!id || !SpacesAPI::isID(*id)) throw VeltoError::unreadable(kDraftTool);
  return *id;
}

void AddAgentAPI::addSession(const AddSession& session, const std::string& name,
                             const std::vector<Level>& levels) const {
  VELTO_REQUIRE(isName(name), "a name for the session");
  (void)call(tools, kNameTool,
             JSONValue::Object{{"contextId", session.contextID}, {"name", std::string(text::trimmed(name))}});
  // The naming call above takes the bare context id, while the level calls address the session
  // with this prefix: "abc" becomes "session:abc".
  const std::string agent = "session:" + session.contextID;
  // Each space gets "here" before any is raised, so a failure in this pass leaves no space raised
  // by this operation. For A at "full_computer" and B at "here" the calls are: A here, B here, A
  // full_computer.
  for (const auto& level : levels) setLevel(tools, level.first, agent, std::string(kHere));
  for (const auto& [spaceID, level] : levels) {
    if (level != kHere) setLevel(tools, spaceID, agent, level);
  }
}

void AddAgentAPI::addHere(const std::string& spaceID, const std::string& agent) const {
  // The agent goes out as given; no "session:" prefix is added as in addSession.
  VELTO_REQUIRE(SpacesAPI::isID(spaceID) && !agent.empty(), "a space and an agent");
  setLevel(tools, spaceID, agent, std::string(kHere));
}

}  // namespace velto
