// The operations of the agents page and the computer page: delivery health, the cloud panel,
// routing preferences, a computer's page, what waits, names, faces, devices and grants.
#include <utility>

#include "client/agents/agent_marks.h"
#include "client/agents/agent_connect.h"
#include "client/agents/agent_waiting_row.h"
#include "client/agents/agents_api.h"
#include "client/agents/cloud_panel.h"
#include "client/agents/computer_view.h"
#include "client/agents/delivery_view.h"
#include "client/agents/routing_preference.h"
#include "client/conversations/chat_stored_file.h"
#include "client/core/answer_reading.h"
#include "client/core/clock.h"
#include "client/core/held_allow.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {
namespace {

// Carries out the actions of the agents page and the computer page, with the calls going through
// one helper that sets the timeout. Input that a person or the server may have supplied is checked
// first and refused with a sentence fit to show, while mistakes in the calling code are stated as
// contract checks. Some methods return the raw answer; others read it into a view and throw when
// its essential part is missing. Giving all connections and undoing it form a pair on the same
// grant tool.
constexpr double kTimeout = 30;
constexpr std::string_view kDeliveryTool = "velto_delivery_health";
constexpr std::string_view kComputerTool = "velto_computer_show";
constexpr std::string_view kWaitingTool = "velto_agent_waiting";
constexpr std::string_view kGrantTool = "velto_grant_set";
constexpr std::string_view kRoutingTool = "velto_routing_preferences";
// The most waiting rows read.
constexpr std::int64_t kMaxWaiting = 1000;

constexpr std::string_view kNoGrant = "Velto couldn't name that connection's grant.";

// The input defaults to an empty object, so tools without arguments are still sent an object.
JSONValue call(const ToolClient& tools, std::string_view tool, JSONValue::Object input = {}) {
  return tools.call<JSONValue>(Tool(std::string(tool)), JSONValue(std::move(input)), kTimeout);
}

// An optional text as these inputs send it: the text, or null.
JSONValue orNull(const std::optional<std::string>& text) { return text ? JSONValue(*text) : JSONValue(nullptr); }

// Shared by the three grant methods, so a grant id of 0 or more than 40 characters is refused with
// the same words in each.
void checkGrant(const std::string& grantID) {
  if (!text::hasCharacterCount(grantID, 1, 40)) throw VeltoError::invalidInput(std::string(kNoGrant));
}

}  // namespace

// ---- Delivery, the cloud panel and routing

DeliveryView AgentsAPI::delivery() const {
  const JSONValue answer = call(tools, kDeliveryTool);
  // Only the plain part of the answer is read, and without it there is no view to show.
  auto view = DeliveryView::read(answer["plain"]);
  if (!view) throw VeltoError::unreadable(kDeliveryTool);
  return std::move(*view);
}

JSONValue AgentsAPI::dropMessage(const std::string& messageID, const std::string& key) const {
  // The limit of 280 applies to the caller's key before the prefix is added. Pass the same key
  // when the same drop is tried again.
  VELTO_REQUIRE(text::hasCharacterCount(key, 1, 280), "a key this app made");
  if (!text::hasCharacterCount(messageID, 1, 200)) {
    throw VeltoError::invalidInput("Velto couldn't name that message.");
  }
  return call(tools, "velto_message_handle",
              JSONValue::Object{{"messageId", messageID},
                                {"action", "stop"},
                                {"idempotencyKey", std::string(dropPrefix) + key}});
}

CloudPanel AgentsAPI::cloud(bool withSessions) const {
  return CloudPanel::read(
      call(tools, "velto_cloud_show", JSONValue::Object{{"memoryInventory", false}, {"nativeSessions", withSessions}}));
}

CloudPanel AgentsAPI::setCloud(bool on) const {
  // On and off are two separate tools rather than one tool with a flag, and either answer reads as
  // the panel.
  return CloudPanel::read(call(tools, on ? "velto_cloud_enable" : "velto_cloud_disable"));
}

JSONValue AgentsAPI::setCloudSession(const std::optional<std::string>& session) const {
  // No session is a valid choice and is sent as an explicit null. A session that is given must
  // have 1 to 300 characters.
  if (session && !text::hasCharacterCount(*session, 1, 300)) {
    throw VeltoError::invalidInput("Velto couldn't name that session.");
  }
  return call(tools, "velto_conversation_settings", JSONValue::Object{{"nativeSession", orNull(session)}});
}

std::vector<RoutingPreference> AgentsAPI::routing() const {
  return RoutingPreference::list(call(tools, kRoutingTool));
}

std::vector<RoutingPreference> AgentsAPI::removeRouting(const std::string& repository) const {
  // The lower bound is 0, so an empty repository passes, unlike the other names checked here.
  if (!text::hasCharacterCount(repository, 0, 300)) {
    throw VeltoError::invalidInput("Velto couldn't name that project.");
  }
  // The tool that lists the preferences also removes one, and its answer is read as the list in
  // the same way, so no second call is needed.
  return RoutingPreference::list(
      call(tools, kRoutingTool, JSONValue::Object{{"remove", JSONValue::Object{{"repository", repository}}}}));
}

// ---- Computers, what waits, names and faces

std::pair<ComputerView, std::vector<std::string>> AgentsAPI::computer(const std::string& deviceID) const {
  if (!isUUIDString(deviceID)) throw VeltoError::invalidInput("You have no such computer.");
  const JSONValue answer = call(tools, kComputerTool, JSONValue::Object{{"deviceId", deviceID}});
  auto view = ComputerView::read(answer["computer"]);
  // The view is tested before it is used. The ids are compared without regard to case, so only an
  // answer about another computer is refused.
  if (!view || text::lowercased(view->deviceID) != text::lowercased(deviceID)) {
    throw VeltoError::unreadable(kComputerTool);
  }
  return {std::move(*view), JSONValue::readStrings(answer["gaps"], 20, 1000)};
}

std::vector<AgentWaitingRow> AgentsAPI::waitingFor(const std::string& what) const {
  VELTO_REQUIRE(what == "computer" || what == "app", "a computer or an app");
  const JSONValue answer = call(tools, kWaitingTool, JSONValue::Object{{"for", what}});
  // Without this test a malformed answer would look the same as nothing waiting.
  if (answer["rows"].array() == nullptr) throw VeltoError::unreadable(kWaitingTool);
  return reading::records(answer["rows"], kMaxWaiting, &AgentWaitingRow::read);
}

// No name is sent as null, whereas a name that is blank after trimming is refused. For example "
// Build  " is sent as "Build".
JSONValue AgentsAPI::nameSession(const std::string& sessionID, const std::optional<std::string>& name) const {
  if (!isUUIDString(sessionID)) throw VeltoError::invalidInput("Velto couldn't find that session.");
  std::optional<std::string> trimmedName;
  if (name) {
    trimmedName = std::string(text::trimmed(*name));
    // The length is measured after trimming, so surrounding spaces do not count toward the 80
    // characters.
    if (!text::hasCharacterCount(*trimmedName, 1, 80) || hasControlCharacter(*trimmedName)) {
      throw VeltoError::invalidInput("Say what you call it, on one line, in 80 characters or fewer.");
    }
  }
  return call(tools, "velto_collaboration_name",
              JSONValue::Object{{"contextId", text::lowercased(sessionID)}, {"name", orNull(trimmedName)}});
}

JSONValue AgentsAPI::renameConnection(const std::string& agent, const std::string& name) const {
  // This takes any reference that SpacesAPI::isID accepts, while nameSession and setFace insist on
  // a UUID.
  if (!SpacesAPI::isID(agent)) throw VeltoError::invalidInput("Velto couldn't name that connection.");
  const std::string trimmedName(text::trimmed(name));
  if (!text::hasCharacterCount(trimmedName, 1, 80)) {
    throw VeltoError::invalidInput("Say what you call it, in 80 characters or fewer.");
  }
  return call(tools, "velto_agent_rename", JSONValue::Object{{"agent", agent}, {"name", trimmedName}});
}

// Returns the face the server holds after the change, not the one requested. No face is sent as
// null, and the result is none when the answer has no face or one that AgentMarks does not accept.
std::optional<std::string> AgentsAPI::setFace(const std::string& agentID, const std::optional<std::string>& face) const {
  if (!isUUIDString(agentID)) throw VeltoError::invalidInput("Velto couldn't name that agent.");
  std::optional<std::string> emoji;
  if (face) {
    emoji = AgentMarks::emoji(*face);
    // A face that was given but not recognised must stop here; otherwise it would be sent as null,
    // just like no face.
    if (!emoji) throw VeltoError::invalidInput("Pick one emoji.");
  }
  const JSONValue answer = call(tools, "velto_agent_face",
                                JSONValue::Object{{"agent", text::lowercased(agentID)}, {"face", orNull(emoji)}});
  const auto held = answer["agent"]["face"].string();
  if (!held) return std::nullopt;
  return AgentMarks::emoji(*held);
}

JSONValue AgentsAPI::signOutDevice(const std::string& deviceID) const {
  if (!text::hasCharacterCount(deviceID, 1, 200)) throw VeltoError::invalidInput("Velto couldn't name that device.");
  return call(tools, "velto_device_revoke", JSONValue::Object{{"deviceId", deviceID}});
}

// ---- A connection's grant

JSONValue AgentsAPI::setGrant(const std::string& grantID, const std::optional<AgentKeysChoice>& keys,
                              std::optional<bool> asksFirst) const {
  // At least one of the two settings must be given. The one left out is not put in the input at
  // all.
  VELTO_REQUIRE(keys.has_value() || asksFirst.has_value(), "a change changes something");
  checkGrant(grantID);
  JSONValue::Object input{{"agentId", grantID}};
  if (keys) {
    // No id list means every key and is sent as "all". An empty list is different: it is sent as
    // an empty array.
    if (const auto* ids = keys->ids()) {
      JSONValue::Array list;
      for (const std::string& id : *ids) list.push_back(JSONValue(JSONValue::Object{{"keyId", id}}));
      input.insertOrAssign("keys", std::move(list));
    } else {
      input.insertOrAssign("keys", "all");
    }
  }
  if (asksFirst) input.insertOrAssign("approvalMode", *asksFirst ? "confirm" : "auto");
  return call(tools, kGrantTool, std::move(input));
}

// Asks for all keys with a hold and returns that hold, if the answer carries one, with its times
// taken against the given clock. Without a clock the system's is used. undoAllConnections takes
// the step back for the same grant id.
std::optional<HeldAllow> AgentsAPI::giveAllConnections(const std::string& grantID,
                                                       const Clock* clock) const {
  checkGrant(grantID);
  const JSONValue answer =
      call(tools, kGrantTool, JSONValue::Object{{"agentId", grantID}, {"keys", "all"}, {"hold", true}});
  auto held = HeldAllow::of(answer, clock ? clock->now() : Clock::system()->now());
  // The undo is sent to the grant tool, so a hold that names another tool for it could not be
  // undone from here.
  if (held && held->undoTool.rawValue != kGrantTool) throw VeltoError::unreadable(kGrantTool);
  return held;
}

void AgentsAPI::undoAllConnections(const std::string& grantID) const {
  checkGrant(grantID);
  (void)call(tools, kGrantTool, JSONValue::Object{{"agentId", grantID}, {"undo", true}});
}

}  // namespace velto
