// The operations of SpacesAPI on the discussions and messages of a space's conversation.
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/server_refusal.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_discussion.h"
#include "client/spaces/space_message.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/spaces_api.h"

namespace velto {

using reading::hasCharacters;
using spaces_internal::kTimeout;

namespace {

constexpr std::size_t kPageLimit = 80;

// Whether a title trims to 1 to 200 characters.
bool isDiscussionTitle(const std::string& title) {
  return hasCharacters(text::trimmed(title), 1, 200);
}

// Whether the root the server answered is the root asked for: the same text, or the same
// UUID in another letter case.
bool sameRoot(const std::string& answered, const std::string& asked) {
  if (answered == asked) return true;
  const auto a = lowercasedUUID(answered);
  return a && a == lowercasedUUID(asked);
}

// The "discussion" of a discussion tool's answer, as the root `rootID` when given.
SpaceDiscussion answeredDiscussion(const JSONValue& answer, std::string_view tool,
                                   const std::optional<std::string>& rootID = std::nullopt) {
  auto discussion = SpaceDiscussion::read(answer["discussion"]);
  if (!discussion) throw VeltoError::unreadable(tool);
  if (rootID && !sameRoot(discussion->id, *rootID)) {
    throw reading::refuse(tool, "discussion", "the discussion asked for");
  }
  return std::move(*discussion);
}

}  // namespace

SpaceDiscussions SpacesAPI::discussions(const std::string& spaceID) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  const auto answer = tools.call<JSONValue>(
      "velto_discussion_list", JSONValue(JSONValue::Object{{"spaceId", spaceID}}), kTimeout);
  SpaceDiscussions list = SpaceDiscussions::read(answer, spaceID);
  VELTO_ENSURE(
      space_reading::idsAreDistinct(
          list.discussions, [](const SpaceDiscussion& d) -> const std::string& { return d.id; }),
      "each discussion once");
  return list;
}

SpaceDiscussion SpacesAPI::startDiscussion(const std::string& spaceID, const std::string& title,
                                           const std::optional<std::string>& text,
                                           const std::string& key) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  VELTO_REQUIRE(isDiscussionTitle(title), "a discussion has a name of up to 200 characters");
  VELTO_REQUIRE(hasCharacters(key, 1, 200), "a client message key");
  JSONValue::Object input{{"spaceId", spaceID},
                          {"title", std::string(text::trimmed(title))},
                          {"clientMessageKey", key}};
  if (text) {
    if (const auto words = text::trimmed(*text); !words.empty()) {
      input.insertOrAssign("text", std::string(words));
    }
  }
  const auto answer =
      tools.call<JSONValue>("velto_discussion_create", JSONValue(std::move(input)), kTimeout);
  SpaceDiscussion discussion = answeredDiscussion(answer, "velto_discussion_create");
  VELTO_ENSURE(!discussion.id.empty(), "the discussion started");
  return discussion;
}

SpaceDiscussion SpacesAPI::nameDiscussion(const std::string& spaceID, const std::string& rootID,
                                          const std::string& title) const {
  VELTO_REQUIRE(isID(spaceID) && isUUIDString(rootID) && hasCharacters(title, 1, 200),
                       "one Space root and a bounded title");
  const auto answer = tools.call<JSONValue>(
      "velto_discussion_name",
      JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"rootId", rootID}, {"title", title}}),
      kTimeout);
  return answeredDiscussion(answer, "velto_discussion_name", rootID);
}

void SpacesAPI::pinDiscussion(const std::string& spaceID, const std::string& rootID,
                              bool pinned) const {
  VELTO_REQUIRE(isID(spaceID) && isUUIDString(rootID), "one authorized Space root");
  (void)tools.call<JSONValue>(
      "velto_discussion_pin",
      JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"rootId", rootID}, {"pinned", pinned}}),
      kTimeout);
}

SpaceDiscussion SpacesAPI::renameDiscussion(const std::string& spaceID, const std::string& rootID,
                                            const std::string& title) const {
  VELTO_REQUIRE(isID(spaceID) && isID(rootID),
                       "a space and one of its discussions, by their ids");
  VELTO_REQUIRE(isDiscussionTitle(title), "a discussion has a name of up to 200 characters");
  const auto answer = tools.call<JSONValue>(
      "velto_discussion_rename",
      JSONValue(JSONValue::Object{
          {"spaceId", spaceID}, {"rootId", rootID}, {"title", std::string(text::trimmed(title))}}),
      kTimeout);
  return answeredDiscussion(answer, "velto_discussion_rename", rootID);
}

SpaceDiscussion SpacesAPI::archiveDiscussion(const std::string& spaceID, const std::string& rootID,
                                             bool archived) const {
  VELTO_REQUIRE(isID(spaceID) && isID(rootID),
                       "a space and one of its discussions, by their ids");
  const auto answer =
      tools.call<JSONValue>("velto_discussion_archive",
                            JSONValue(JSONValue::Object{
                                {"spaceId", spaceID}, {"rootId", rootID}, {"archived", archived}}),
                            kTimeout);
  return answeredDiscussion(answer, "velto_discussion_archive", rootID);
}

JSONValue SpacesAPI::send(const SpacesSendRequest& request) const {
  const auto& conversationID = request.conversationID;
  const auto& key = request.key;
  const auto& text = request.text;
  const auto& discussion = request.discussion;
  const auto& mentions = request.mentions;
  const auto& replyTo = request.replyTo;
  VELTO_REQUIRE(isID(conversationID), "a space's conversation is named by its id");
  VELTO_REQUIRE(hasCharacters(key, 1, 200), "a client message key");
  VELTO_REQUIRE(!text::trimmed(text).empty() && text::characterCount(text) <= 10000,
                       "words, of at most 10,000 characters");
  VELTO_REQUIRE(isID(discussion), "a discussion is named by its root message, or main");
  VELTO_REQUIRE(mentions.size() <= 20, "at most 20 mentions");
  VELTO_REQUIRE(!replyTo || isID(*replyTo), "a reply names its exact source message");
  JSONValue::Object input{
      {"conversationId", conversationID}, {"clientMessageKey", key}, {"text", text}};
  if (discussion != SpaceDiscussions::main) input.insertOrAssign("discussionId", discussion);
  if (!mentions.empty()) {
    JSONValue::Array objects;
    for (const auto& mention : mentions) objects.push_back(mention.json());
    input.insertOrAssign("mentions", JSONValue(std::move(objects)));
  }
  if (replyTo) input.insertOrAssign("replyTo", *replyTo);
  return tools.call<JSONValue>("velto_message_send", JSONValue(std::move(input)), kTimeout);
}

SpacePage SpacesAPI::page(const std::string& conversationID, const std::string& discussion,
                          const std::optional<std::string>& before) const {
  VELTO_REQUIRE(isID(conversationID), "a space's conversation is named by its id");
  VELTO_REQUIRE(isID(discussion), "a discussion is named by its root message, or main");
  VELTO_REQUIRE(!before || isID(*before), "a cursor to page back from");
  JSONValue::Object input{
      {"conversationId", conversationID}, {"discussionId", discussion}, {"limit", kPageLimit}};
  if (before) input.insertOrAssign("before", *before);
  const auto answer =
      tools.call<JSONValue>("velto_conversation_show", JSONValue(std::move(input)), kTimeout);
  SpacePage page = SpacePage::read(answer);
  VELTO_ENSURE(
      space_reading::idsAreDistinct(
          page.messages, [](const SpaceMessage& m) -> const std::string& { return m.id; }),
      "every message once");
  return page;
}

}  // namespace velto
