/*
 * Picks the voice memo and image references out of a message's content blocks and decides which
 * are sound. readBlocks hands each block to make, which fills a reference from the block's JSON
 * and keeps it only if isValid agrees; the id of the result then serves to drop repeats. A block
 * that fails at some step gives an empty optional, so it is skipped and the other blocks of the
 * message still count.
 */
#include "client/conversations/conversation_media.h"

#include <algorithm>
#include <unordered_set>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/id_checks.h"

namespace velto {

using conversations_internal::firstPresent;
using conversations_internal::isOneOf;
using conversations_internal::isString;

std::string ConversationMedia::id() const {
  return messageID + ":" + std::to_string(blockIndex) + ":" + std::to_string(revision);
}

bool ConversationMedia::isValid() const {
  if (!isUUIDString(messageID) || blockIndex < 0 || blockIndex > 99 || revision < 1) {
    return false;
  }
  // The presence of a duration picks the list of types: "image/png" without one passes, while
  // "image/png" with 5000 ms fails, as it is no audio type.
  if (!durationMs) return isOneOf(imageMediaTypes, mediaType);
  return *durationMs >= 1 && *durationMs <= 1'800'000 && isOneOf(audioMediaTypes, mediaType);
}

std::optional<ConversationMedia> ConversationMedia::make(JSONValueRef block,
                                                         std::string_view messageID) {
  const JSONValueRef source = block["source"];
  if (!isString(source["type"], "velto_conversation_media")) return std::nullopt;
  const auto type = block["type"].string();
  if (!type || (*type != "audio" && *type != "image")) return std::nullopt;
  const bool audio = *type == "audio";

  if (!isString(firstPresent(source, "message_id", "messageId"), messageID)) return std::nullopt;
  const auto blockIndex = JSONValue::readInt(firstPresent(source, "block_index", "blockIndex"));
  const auto revision = JSONValue::readInt(source["revision"]);
  if (!blockIndex || !revision) return std::nullopt;
  const auto mediaType = firstPresent(source, "media_type", "mediaType").string();
  if (!mediaType) return std::nullopt;

  ConversationMedia media;
  media.messageID = std::string(messageID);
  media.blockIndex = *blockIndex;
  media.revision = *revision;
  media.mediaType = std::string(*mediaType);
  if (audio) {
    media.durationMs = JSONValue::readInt(firstPresent(block, "duration_ms", "durationMs"));
    // Without this test an "audio" block with media type "image/png" and no duration would pass
    // isValid as an image. A duration on an image block is not read at all.
    if (!media.durationMs) return std::nullopt;
  }
  if (!media.isValid()) return std::nullopt;
  return media;
}

std::optional<std::vector<ConversationMedia>> ConversationMedia::readBlocks(
    std::span<const JSONValue> blocks, std::string_view messageID) {
  std::vector<ConversationMedia> kept;
  std::unordered_set<std::string> seen;
  for (const JSONValue& block : blocks.first(std::min(blocks.size(), blocksRead))) {
    auto media = make(block, messageID);
    if (!media || !seen.insert(media->id()).second) continue;
    kept.push_back(std::move(*media));
    // Counts kept references only, so repeats and unreadable blocks do not use up the ten, though
    // they do use up the blocks read.
    if (kept.size() == maximumKept) break;
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

}  // namespace velto
