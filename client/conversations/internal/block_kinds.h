// Which kinds of content block a message carries, found in one pass over its blocks.
// Internal to client/conversations.
//
// Each reader of content blocks takes only object blocks whose "type" is its own kind, and
// finds nothing in a message without one: a message's readers ask BlockKinds first and
// skip those whose kind is missing. Most messages carry text and a photo or two.
#ifndef VELTO_CLIENT_CONVERSATIONS_INTERNAL_BLOCK_KINDS_H_
#define VELTO_CLIENT_CONVERSATIONS_INTERNAL_BLOCK_KINDS_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "client/core/json_value.h"

namespace velto::conversations_internal {

struct BlockKinds {
  std::size_t images = 0;    // "image": photos, counted (ThreadImage::readBlocks gives as many)
  bool audio = false;        // "audio": voice memos and their transcripts
  bool storedMedia = false;  // "image" or "audio" from a "velto_conversation_media" source
  bool attachment = false;  // "attachment": retained files
  bool staffItem = false;   // "staff_item": operational alerts
  bool staffRun = false;    // "staff_run": agent run entries
  bool runSummary = false;  // "run_summary": summaries of finished runs

  [[nodiscard]] static BlockKinds of(std::span<const JSONValue> blocks) {
    BlockKinds kinds;
    for (const JSONValue& block : blocks) {
      if (block.object() == nullptr) continue;
      const auto type = block["type"].string();
      if (!type) continue;
      const bool image = *type == "image";
      const bool audio = *type == "audio";
      kinds.images += image ? 1 : 0;
      kinds.audio |= audio;
      if ((image || audio) && !kinds.storedMedia) {
        const auto source = block["source"]["type"].string();
        kinds.storedMedia = source && *source == "velto_conversation_media";
      }
      kinds.attachment |= *type == "attachment";
      kinds.staffItem |= *type == "staff_item";
      kinds.staffRun |= *type == "staff_run";
      kinds.runSummary |= *type == "run_summary";
    }
    return kinds;
  }
};

}  // namespace velto::conversations_internal

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_BLOCK_KINDS_H_
