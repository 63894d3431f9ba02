/*
 * Turns server JSON into a person record that holds agent records. The person reader calls the
 * agent reader on each element it takes and gathers those that succeed. A value that is no object,
 * or one without a usable id, gives none, while other gaps get a fallback or stay empty. Both
 * readers end in the public constructors, which report a broken rule but still build the record.
 * The agent's descriptive methods store nothing: they work out their answer from the current
 * fields at each call.
 */
#include "client/conversations/chat_participant.h"

#include <utility>

#include "client/agents/agent_marks.h"
#include "client/conversations/agent_identity_presentation.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

// The result borrows the characters of `text`, so it may be used only while that string lives
// unchanged.
std::optional<std::string_view> view(const std::optional<std::string> &text) {
  if (!text)
    return std::nullopt;
  return std::string_view(*text);
}

} // namespace

// Lower-casing here lets the field-by-field comparison match two records of one agent whose ids
// came in different case.
ChatParticipantAgent::ChatParticipantAgent(
    std::string agentId, std::string name, std::string kind,
    std::optional<std::string> handle, bool acceptsMessages, bool yours,
    std::optional<std::string> wake, std::optional<std::string> computer,
    std::optional<std::string> system, std::optional<std::string> host)
    : agentId(text::lowercased(agentId)), name(std::move(name)),
      kind(std::move(kind)), handle(std::move(handle)),
      acceptsMessages(acceptsMessages), yours(yours), wake(std::move(wake)),
      computer(std::move(computer)), system(std::move(system)),
      host(std::move(host)) {
  // `agentId` here is the parameter, still whole because lower-casing made a new string. The
  // parameter `name` has been moved from, so the next check must look at the member through
  // `this`.
  VELTO_PRE(isUUIDString(agentId), "an agent by Core's id");
  VELTO_PRE(!this->name.empty(), "an agent is named");
}

std::optional<ChatParticipantAgent>
ChatParticipantAgent::read(JSONValueRef json) {
  if (json.object() == nullptr)
    return std::nullopt;
  auto id = JSONValue::readText(json["agentId"]);
  // Tested before construction because the constructor would only report a bad id and keep it.
  if (!id || !isUUIDString(*id))
    return std::nullopt;
  auto handle = JSONValue::readText(json["handle"]);
  auto name = JSONValue::readText(json["name"]);
  // The handle is copied, not moved, because it is still needed as the record's own handle: with
  // only "handle": "scout", both name and handle become "scout".
  if (!name)
    name = handle ? *handle : std::string("An agent");
  auto kind = JSONValue::readText(json["kind"]);
  ChatParticipantAgent agent(
      std::move(*id), std::move(*name),
      kind ? std::move(*kind) : std::string("unknown"), std::move(handle),
      reading::flag(json["acceptsMessages"]), reading::flag(json["yours"]),
      reading::displayText(json["wake"], 40),
      reading::displayText(json["computer"], 255),
      reading::displayText(json["system"], 120),
      reading::displayText(json["host"], 255));
  const auto face = JSONValue::readText(json["face"]);
  // Set after construction because the constructor takes no face; what is kept is the answer of
  // `AgentMarks::emoji`, not the text read.
  agent.face = AgentMarks::emoji(view(face));
  return agent;
}

bool ChatParticipantAgent::isAdvancedConnection() const {
  return AgentIdentityPresentation::isConnection(kind, view(wake));
}

bool ChatParticipantAgent::isSystemAgent() const {
  return AgentIdentityPresentation::isSystemAgent(kind, view(wake));
}

std::optional<std::string> ChatParticipantAgent::answersOnlyFrom() const {
  return AgentIdentityPresentation::answersOnlyFrom(kind, view(wake),
                                                    view(computer), name);
}

std::optional<std::string> ChatParticipantAgent::ownLine() const {
  // The order decides: the line on tools is worked out only when this one gives none.
  if (auto line = answersOnlyFrom())
    return line;
  return AgentIdentityPresentation::worksWithItsTools({.kind = kind,
                                                      .wake = wake,
                                                      .system = system,
                                                      .computer = computer,
                                                      .host = host});
}

ChatParticipant::ChatParticipant(std::string userId, std::string name,
                                 std::optional<std::string> handle,
                                 std::optional<PersonPicture> picture, bool you,
                                 std::vector<ChatParticipantAgent> agents,
                                 std::optional<std::string> email)
    : userId(std::move(userId)), name(std::move(name)),
      handle(std::move(handle)), picture(std::move(picture)),
      email(std::move(email)), you(you), agents(std::move(agents)) {
  // Checks the members, since the parameters of the same names have already been moved from.
  VELTO_PRE(!this->userId.empty() && !this->name.empty(),
            "someone, by id and name");
}

std::optional<ChatParticipant> ChatParticipant::read(JSONValueRef json) {
  if (json.object() == nullptr)
    return std::nullopt;
  auto userId = reading::displayText(json["userId"], 40);
  if (!userId)
    return std::nullopt;
  auto handle = JSONValue::readText(json["handle"]);
  auto name = JSONValue::readText(json["name"]);
  if (!name)
    name = handle ? *handle : std::string("Someone");
  std::vector<ChatParticipantAgent> agents;
  // The limit counts elements looked at, not agents kept: if 3 of the first 1,000 do not read, 997
  // remain and element 1,001 does not fill a gap.
  for (const JSONValue &item :
       reading::items(json["agents"], maximumAgentsRead)) {
    if (auto agent = ChatParticipantAgent::read(item))
      agents.push_back(std::move(*agent));
  }
  auto email = reading::displayText(json["email"], 254);
  // Drops only the address; the person is still returned.
  if (email && email->find('@') == std::string::npos)
    email.reset();
  return ChatParticipant(
      std::move(*userId), std::move(*name), std::move(handle),
      PersonPicture::read(json["picture"]), reading::flag(json["you"]),
      std::move(agents), std::move(email));
}

} // namespace velto
