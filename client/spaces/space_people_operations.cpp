// The operations of SpacesAPI on the people page of a space: reading it, asking and naming
// one of its sessions, a private catch-up on a discussion, and a direct conversation with
// someone met there.
#include <string_view>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/conversations/started_conversation.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_people.h"
#include "client/spaces/space_people_records.h"
#include "client/spaces/space_person.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {
namespace {

using reading::hasCharacters;
using spaces_internal::kTimeout;

// Each operation checks its arguments, packs them into a JSON object and sends it to one named
// tool through `tools.call` with the shared timeout. Some hand the raw answer back; the others
// read it into a page, a conversation or a conversation id first. Arguments the calling code must
// get right go through VELTO_REQUIRE, while what a person picks or types in nameSession ends in a
// VeltoError carrying one of the two sentences below.
constexpr std::string_view kNoSuchSession = "Velto couldn't find that session.";
// The 80 in this sentence is the bound nameSession checks, so the two change together.
constexpr std::string_view kBadSessionName =
    "Say what you call it, on one line, in 80 characters or fewer.";

// Whether `name` holds a control or format character (a line break or a tab, say).
bool holdsControlOrFormat(std::string_view name) {
  // Walks whole scalars, not bytes, so a character stored in several bytes is judged once and as
  // itself.
  for (const char32_t scalar : text::Scalars(name)) {
    if (text::isControl(scalar) || text::isFormat(scalar)) return true;
  }
  return false;
}

}  // namespace

SpacePeople SpacesAPI::people(const std::string& spaceID, bool access, bool sessions) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  JSONValue::Object input{{"spaceId", spaceID}, {"access", access}};
  // "access" is sent as true or false, but "sessions" is left out of the input unless it is
  // wanted.
  if (sessions) input.insertOrAssign("sessions", true);
  const auto answer =
      tools.call<JSONValue>("velto_space_people", JSONValue(std::move(input)), kTimeout);
  SpacePeople page = SpacePeople::read(answer, spaceID);
  // Without the spelled-out return type the lambda would return a copy of each id.
  VELTO_ENSURE(space_reading::idsAreDistinct(
                   page.people, [](const SpacePerson& p) -> const std::string& { return p.id; }),
               "each person once");
  return page;
}

JSONValue SpacesAPI::askSession(const std::string& conversationID, const std::string& key,
                                const SpaceNamedSession& session, const std::string& words) const {
  VELTO_REQUIRE(isID(conversationID) && hasCharacters(key, 1, 200),
                "a space's conversation and a client message key");
  const std::string_view asked = text::trimmed(words);
  // The bound covers the trimmed words alone, not the mention put before them below: 9,000
  // characters asked of a session with a 4-character name go out as 9,006.
  VELTO_REQUIRE(hasCharacters(asked, 1, 9000), "words to ask");
  JSONValue::Array mentions;
  // The mention carries the context id because the text holds only the session's name, which two
  // sessions may share.
  mentions.emplace_back(JSONValue::Object{{"kind", "session"}, {"contextId", session.contextID}});
  // A session named "Plan" asked "what changed?" gives the text "@Plan what changed?".
  std::string text = "@" + session.name + " ";
  text += asked;
  JSONValue::Object input{{"conversationId", conversationID},
                          {"clientMessageKey", key},
                          {"text", text},
                          {"mentions", std::move(mentions)}};
  return tools.call<JSONValue>("velto_message_send", JSONValue(std::move(input)), kTimeout);
}

// The session is checked before the name, so when both are wrong the person reads about the
// session. The tool receives the lowercased id and the trimmed name, not the arguments as given.
JSONValue SpacesAPI::nameSession(const std::string& contextID, const std::string& name) const {
  // Both rules are the person's to mend, so they end in words the person can read.
  const auto context = lowercasedUUID(contextID);
  if (!context) throw VeltoError(VeltoError::Code::notFound, std::string(kNoSuchSession));
  const std::string_view trimmedName = text::trimmed(name);
  // Length is measured after trimming, so a name of nothing but spaces is refused as empty. A line
  // break between two words is still there after trimming and is refused by the second test.
  if (!hasCharacters(trimmedName, 1, 80) || holdsControlOrFormat(trimmedName)) {
    throw VeltoError(VeltoError::Code::invalidInput, std::string(kBadSessionName));
  }
  return tools.call<JSONValue>(
      "velto_collaboration_name",
      JSONValue(JSONValue::Object{{"contextId", *context}, {"name", trimmedName}}), kTimeout);
}

// The tap id goes out in upper case, so one tap written in either letter case reaches the server
// as the same text; the other three ids are sent as given. The caller gets back only the id of the
// conversation, and an answer without a UUID there throws instead of returning an empty string.
std::string SpacesAPI::privateCatchUp(const std::string& space, const std::string& discussion,
                                      const std::string& account, const std::string& tap) const {
  VELTO_REQUIRE(isID(space) && isID(discussion) && isUUIDString(account) && isUUIDString(tap),
                "one signed-in member and one discussion");
  const auto answer = tools.call<JSONValue>(
      "velto_space_catch_up",
      JSONValue(JSONValue::Object{{"spaceId", space},
                                  {"discussionId", discussion},
                                  {"expectedAccount", account},
                                  {"tapId", text::uppercased(tap)}}),
      kTimeout);
  auto conversationID = JSONValue::readText(answer["conversationId"]);
  if (!conversationID || !isUUIDString(*conversationID)) {
    throw VeltoError::unreadable("velto_space_catch_up");
  }
  // Returning `*conversationID` alone would copy the string, since it names the inside of an
  // optional and not a local.
  return std::move(*conversationID);
}

// The user id is not held to the UUID form: 1 to 40 characters without a space will do.
StartedConversation SpacesAPI::startConversation(const std::string& userID) const {
  VELTO_REQUIRE(hasCharacters(userID, 1, 40) && userID.find(' ') == std::string::npos,
                "a person is named by their user id");
  const auto answer = tools.call<JSONValue>(
      "velto_conversation_start", JSONValue(JSONValue::Object{{"userId", userID}}), kTimeout);
  return StartedConversation::read(answer);
}

}  // namespace velto
