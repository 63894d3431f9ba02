// ThreadMessageReaction: one emoji reaction on a message, made by a person or by an agent
// acting for that person; its validity, its strict reader and its stored form.
//
// Not for setting a reaction on the server or for choosing between two snapshots of a
// message's reactions.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_REACTION_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_REACTION_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One reaction; compared field by field. Stored as {"emoji", "userID", "agentID"?, "name"?,
// "agentName"?}; decoding keeps the values unchanged, without the validity test.
struct ThreadMessageReaction {
  std::string emoji;                     // 1 to 16 Unicode scalars (isReactionEmoji)
  std::string userID;                    // the person it belongs to, a UUID
  std::optional<std::string> agentID;    // the agent that reacted for them, a UUID
  std::optional<std::string> name;       // the person's name, at most 320 characters
  std::optional<std::string> agentName;  // the agent's name, at most 200 characters

  // Most reactions a message holds.
  static constexpr std::size_t maximumReactions = 1000;
  static constexpr std::size_t maximumEmojiScalars = 16;
  static constexpr std::size_t maximumName = 320;
  static constexpr std::size_t maximumAgentName = 200;

  // "userID:agentID", or "userID:person" for the person's own reaction. A list holds one
  // reaction per identity.
  [[nodiscard]] std::string identity() const;

  // Whether the user id is a UUID, the agent id none or a UUID, the emoji passes
  // isReactionEmoji, and the names are within their bounds.
  [[nodiscard]] bool valid() const;

  // Whether `emoji` can be a reaction: 1 to 16 Unicode scalars, no control character and
  // no format character, except where emoji sequences put one: a zero-width joiner (U+200D)
  // after a pictograph (its variation selector U+FE0F, keycap or skin tone may follow it)
  // and before another, and the tags U+E0020-E007E closed by U+E007F right after the black
  // flag U+1F3F4.
  //   isReactionEmoji("👩‍💻") == true; isReactionEmoji("❤️") == true
  //   isReactionEmoji("a\u200Db") == false; isReactionEmoji("👍\u200E") == false
  [[nodiscard]] static bool isReactionEmoji(std::string_view emoji);

  // Whether no two reactions share an identity (user id and agent id, none being the person).
  [[nodiscard]] static bool distinctActors(const std::vector<ThreadMessageReaction>& reactions);

  // One reaction object: "emoji" a string (untrimmed); the user id "userId", else
  // "user_id" (first present key decides), a UUID string, lower-cased; the agent id
  // "agentId", else "agent_id", which must be present: null for the person's own reaction or
  // a UUID string, lower-cased; "name" when a string; "agentName", else "agent_name", when a
  // string. None unless the result is valid. Never throws.
  [[nodiscard]] static std::optional<ThreadMessageReaction> readRow(JSONValueRef value);

  // A message's "reactions" member: an absent member is an empty list; anything but an
  // array of at most 1,000 readable rows with distinct identities gives none. Postcondition
  // "validated reaction rows only". Never throws.
  [[nodiscard]] static std::optional<std::vector<ThreadMessageReaction>> list(JSONValueRef value);

  // As list(), failing where it gives none: the unreadable VeltoError naming "message
  // reactions". Postcondition "every reaction retains a validated authenticated identity"
  // (every reaction valid): reported, then UnexpectedFailure.
  [[nodiscard]] static std::vector<ThreadMessageReaction> read(JSONValueRef value);

  friend bool operator==(const ThreadMessageReaction&, const ThreadMessageReaction&) = default;
};

VELTO_STORED_FIELDS(ThreadMessageReaction, emoji, userID, agentID, name, agentName)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_REACTION_H_
