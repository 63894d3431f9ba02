#include "client/conversations/thread_message_reaction.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/conversations/internal/message_members.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

std::string ThreadMessageReaction::identity() const {
  std::string key = userID;
  key += ':';
  key += agentID ? std::string_view(*agentID) : std::string_view("person");
  return key;
}

namespace {

constexpr char32_t kJoiner = 0x200D;
constexpr char32_t kBlackFlag = 0x1F3F4;
constexpr char32_t kFirstTag = 0xE0020;
constexpr char32_t kLastTag = 0xE007E;
constexpr char32_t kCancelTag = 0xE007F;

// What may follow a pictograph without ending it: the emoji variation selector, the
// combining keycap and the five skin tones.
bool modifiesPictograph(char32_t scalar) {
  return scalar == 0xFE0F || scalar == 0x20E3 || (scalar >= 0x1F3FB && scalar <= 0x1F3FF);
}

}  // namespace

bool ThreadMessageReaction::isReactionEmoji(std::string_view emoji) {
  if (emoji.empty()) return false;
  // Most reactions are a pictograph or two with no control or format character: one pass
  // counts the scalars and looks for such a character, and only then are sequences checked.
  std::size_t count = 0;
  bool plain = true;
  for (const char32_t scalar : text::Scalars(emoji)) {
    if (++count > maximumEmojiScalars) return false;
    plain = plain && !text::isControl(scalar) && !text::isFormat(scalar);
  }
  if (plain) return true;
  std::vector<char32_t> scalars;
  for (const char32_t scalar : text::Scalars(emoji)) scalars.push_back(scalar);
  bool afterPictograph = false;
  bool inTags = false;
  for (std::size_t i = 0; i < scalars.size(); ++i) {
    const char32_t scalar = scalars[i];
    if (inTags) {
      if (scalar >= kFirstTag && scalar <= kLastTag) continue;
      if (scalar != kCancelTag) return false;
      inTags = false;
      afterPictograph = false;
      continue;
    }
    if (scalar == kJoiner) {
      if (!afterPictograph || scalars[i - 1] == kJoiner || i + 1 == scalars.size() ||
          !text::isExtendedPictographic(scalars[i + 1])) {
        return false;
      }
      continue;
    }
    if (scalar >= kFirstTag && scalar <= kCancelTag) {
      if (i == 0 || scalars[i - 1] != kBlackFlag || scalar == kCancelTag) return false;
      inTags = true;
      continue;
    }
    if (text::isControl(scalar) || text::isFormat(scalar)) return false;
    if (!modifiesPictograph(scalar)) afterPictograph = text::isExtendedPictographic(scalar);
  }
  return !inTags;
}

bool ThreadMessageReaction::valid() const {
  if (!isUUIDString(userID)) return false;
  if (agentID && !isUUIDString(*agentID)) return false;
  if (!isReactionEmoji(emoji)) return false;
  if (name && text::characterCount(*name) > maximumName) return false;
  if (agentName && text::characterCount(*agentName) > maximumAgentName) return false;
  return true;
}

namespace {

// The members of a reaction row that readRow looks up, found in one pass.
constexpr conversations_internal::KeyIndex kRowKeys{std::array<std::string_view, 8>{
    "emoji", "userId", "user_id", "agentId", "agent_id", "name", "agentName", "agent_name"}};

// readRow() into `out`, a reaction fresh from the default constructor; false, leaving `out`
// partly set, for a row it refuses. A list reads its rows where it keeps them.
bool readRowInto(JSONValueRef value, ThreadMessageReaction& out) {
  if (!value.object()) return false;
  const conversations_internal::KeyedMembers<kRowKeys> row(value);
  const JSONValueRef agent = row.firstPresent("agentId", "agent_id");
  return conversations_internal::readReactionRow(
      {.emoji = row["emoji"].string(),
       .user = row.firstPresent("userId", "user_id").string(),
       .agentPresent = static_cast<bool>(agent),
       .agentNull = agent && agent.isNull(),
       .agent = agent.string(),
       .name = row["name"].string(),
       .agentName = row.firstPresent("agentName", "agent_name").string()},
      out);
}

}  // namespace

bool conversations_internal::readReactionRow(const ReactionRowMembers& row,
                                             ThreadMessageReaction& out) {
  if (!row.emoji) return false;
  auto userID = row.user ? lowercasedUUID(*row.user) : std::nullopt;
  if (!userID) return false;
  if (!row.agentPresent) return false;
  if (!row.agentNull) {
    out.agentID = row.agent ? lowercasedUUID(*row.agent) : std::nullopt;
    if (!out.agentID) return false;
  }
  out.emoji = *row.emoji;
  out.userID = std::move(*userID);
  if (row.name) out.name = std::string(*row.name);
  if (row.agentName) out.agentName = std::string(*row.agentName);
  // The rule and the promise are one test: a row that breaks it is refused above all else.
  return out.valid();
}

std::optional<ThreadMessageReaction> ThreadMessageReaction::readRow(JSONValueRef value) {
  ThreadMessageReaction reaction;
  if (!readRowInto(value, reaction)) return std::nullopt;
  return reaction;
}

bool ThreadMessageReaction::distinctActors(const std::vector<ThreadMessageReaction>& reactions) {
  const auto sameActor = [](const ThreadMessageReaction& a, const ThreadMessageReaction& b) {
    return a.userID == b.userID && a.agentID == b.agentID;
  };
  // Most messages carry a handful of reactions: compare pairs without allocating.
  constexpr std::size_t pairwiseUpTo = 16;
  if (reactions.size() <= pairwiseUpTo) {
    for (std::size_t i = 0; i < reactions.size(); ++i) {
      for (std::size_t j = i + 1; j < reactions.size(); ++j) {
        if (sameActor(reactions[i], reactions[j])) return false;
      }
    }
    return true;
  }
  std::unordered_set<std::string> identities;
  identities.reserve(reactions.size());
  for (const auto& reaction : reactions) {
    if (!identities.insert(reaction.identity()).second) return false;
  }
  return true;
}

std::optional<std::vector<ThreadMessageReaction>> ThreadMessageReaction::list(JSONValueRef value) {
  if (!value) return std::vector<ThreadMessageReaction>{};
  // A list past its bound is refused whole; one element past it is enough to tell.
  const auto items = reading::items(value, maximumReactions + 1);
  if (value.array() == nullptr || items.size() > maximumReactions) return std::nullopt;
  std::vector<ThreadMessageReaction> reactions;
  reactions.reserve(items.size());
  for (const JSONValue& item : items) {
    if (!readRowInto(item, reactions.emplace_back())) return std::nullopt;
  }
  if (!distinctActors(reactions)) return std::nullopt;
  VELTO_POST(std::all_of(reactions.begin(), reactions.end(),
                         [](const ThreadMessageReaction& r) { return r.valid(); }),
             "validated reaction rows only");
  return reactions;
}

std::vector<ThreadMessageReaction> ThreadMessageReaction::read(JSONValueRef value) {
  auto reactions = list(value);
  if (!reactions) throw VeltoError::unreadable("message reactions");
  if (!VELTO_POST(std::all_of(reactions->begin(), reactions->end(),
                              [](const ThreadMessageReaction& r) { return r.valid(); }),
                  "every reaction retains a validated authenticated identity")) {
    throw UnexpectedFailure();
  }
  return std::move(*reactions);
}

}  // namespace velto
