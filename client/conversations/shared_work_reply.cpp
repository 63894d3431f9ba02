/*
 * Reads where a shared reply landed from a JSON object and works out which discussion it belongs
 * to. Reading is all or nothing: one field that breaks its rule drops the whole reply, so the
 * discussion rule can rely on both ids being present and in one case.
 */
#include "client/conversations/shared_work_reply.h"

#include <utility>

#include "client/conversations/conversation_open.h"
#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"

namespace velto {

namespace {

// The bytes of a space id.
constexpr std::size_t kSpaceIDBytes = 26;

}  // namespace

using conversations_internal::firstPresent;

std::optional<SharedWorkReply> SharedWorkReply::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto spaceID = JSONValue::readText(firstPresent(json, "space_id", "spaceId"));
  // The length is tested before the target check, and both must hold: a 25-byte id is refused
  // without asking ConversationOpen.
  if (!spaceID || spaceID->size() != kSpaceIDBytes ||
      !ConversationOpen::supportsTarget(*spaceID)) {
    return std::nullopt;
  }
  auto spaceName =
      reading::displayText(firstPresent(json, "space_name", "spaceName"), maximumSpaceName);
  auto messageID = reading::uuid(firstPresent(json, "message_id", "messageId"));
  auto rootID = reading::uuid(firstPresent(json, "root_id", "rootId"));
  const auto named = firstPresent(json, "named_discussion", "namedDiscussion").boolValue();
  // `named` is tested for presence, not for truth: a sent false passes, while a missing or
  // non-boolean value drops the reply.
  if (!spaceName || !messageID || !rootID || !named) return std::nullopt;
  return SharedWorkReply{std::move(*spaceID), std::move(*spaceName), std::move(*messageID),
                         std::move(*rootID), *named};
}

std::optional<std::string> SharedWorkReply::discussionID() const {
  // Plain string equality is enough because read lower-cases both ids. With root A and message A
  // the answer is none unless the discussion is named; with root A and message B it is A.
  if (!namedDiscussion && rootID == messageID) return std::nullopt;
  return rootID;
}

}  // namespace velto
