// SpaceMessage and SpacePage: one message of a space's conversation (main chat or a
// discussion) and one page of them with the requests that wait there, and SpaceMentionTarget,
// whom a message mentions.
//
// Not for conversations outside spaces (client/conversations/).
#ifndef VELTO_CLIENT_SPACES_SPACE_MESSAGE_H_
#define VELTO_CLIENT_SPACES_SPACE_MESSAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/spaces/space_person_ref.h"
#include "client/spaces/space_request.h"

namespace velto {

// Whom a message mentions: a person by user id or an agent by agent id. A value; equality
// and hash over both members.
struct SpaceMentionTarget {
  enum class Kind { person, agent };
  Kind kind = Kind::person;
  // The person's user id or the agent's id.
  std::string id;

  [[nodiscard]] static SpaceMentionTarget person(std::string userID) {
    return {Kind::person, std::move(userID)};
  }
  [[nodiscard]] static SpaceMentionTarget agent(std::string agentID) {
    return {Kind::agent, std::move(agentID)};
  }

  // The object sent for it: {"kind":"person","userId":...} or {"kind":"agent","agentId":...}.
  [[nodiscard]] JSONValue json() const;

  friend bool operator==(const SpaceMentionTarget&, const SpaceMentionTarget&) = default;
};

// One message of a space's conversation. A value; equality member by member; identified by
// `id`.
struct SpaceMessage {
  std::string id;
  // Its sequence number in the conversation.
  std::optional<std::int64_t> seq;
  std::optional<Date> at;
  // "Someone" when the answer names nobody.
  SpacePersonRef author;
  // The agent that wrote it, and its name.
  std::optional<std::string> agentID;
  std::optional<std::string> agentName;
  // The words exactly as the server sent them; empty when there are none.
  std::string text;
  std::optional<std::string> replyTo;
  // The root of the discussion it belongs to.
  std::optional<std::string> rootID;
  // Whom it mentions, in answer order.
  std::vector<SpaceMentionTarget> mentions;

  // A message from its values. Precondition "a message has an id" is reported when broken;
  // the message is built all the same.
  [[nodiscard]] static SpaceMessage make(SpaceMessage fields);
  // One message: the identifier "id" is required.
  [[nodiscard]] static std::optional<SpaceMessage> read(JSONValueRef json);

  friend bool operator==(const SpaceMessage&, const SpaceMessage&) = default;
};

// One page of a space's conversation. A value; equality member by member.
struct SpacePage {
  // Each id once: messages with a sequence number in ascending order of it, in the places
  // such messages held; messages without one where the server put them.
  std::vector<SpaceMessage> messages;
  // The cursor of the next older page; none when there is nothing older.
  std::optional<std::string> before;
  // The requests that wait in the conversation, each id once.
  std::vector<SpaceRequest> requests;
  // The phase of the work under way, in the server's words.
  std::optional<std::string> working;

  // A page from its values. Precondition "every message once" is reported when broken.
  [[nodiscard]] static SpacePage make(std::vector<SpaceMessage> messages,
                                      std::optional<std::string> before,
                                      std::vector<SpaceRequest> requests,
                                      std::optional<std::string> working);

  // The answer of velto_conversation_show. Throws VeltoError unreadable naming
  // velto_conversation_show when "messages" is not an array. `before` only when "hasOlder"
  // is true.
  [[nodiscard]] static SpacePage read(JSONValueRef json);

  // Puts `messages` in page order: those with a `seq` are stably sorted by it into the places
  // such messages held; those without one keep their places. A page without any `seq` keeps
  // its order.
  static void order(std::vector<SpaceMessage>& messages);

  friend bool operator==(const SpacePage&, const SpacePage&) = default;
};

}  // namespace velto

template <>
struct std::hash<velto::SpaceMentionTarget> {
  std::size_t operator()(const velto::SpaceMentionTarget& target) const noexcept {
    return std::hash<std::string>{}(target.id) * 31 + static_cast<std::size_t>(target.kind);
  }
};

#endif  // VELTO_CLIENT_SPACES_SPACE_MESSAGE_H_
