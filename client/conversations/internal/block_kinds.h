// Which kinds of content block a message carries, found in one pass over its blocks.
// Internal to client/conversations.
//
// Each reader of content blocks takes only object blocks whose "type" is its own kind, and
// finds nothing in a message without one: a message's readers ask BlockKinds first and
// skip those whose kind is missing. Most messages carry text and a photo or two.
#ifndef VELTO_CLIENT_CONVERSATIONS_INTERNAL_BLOCK_KINDS_H_
#define VELTO_CLIENT_CONVERSATIONS_INTERNAL_BLOCK_KINDS_H_

#include <cstddef>
#include <optional>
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
      kinds.see(*type, [&block] { return block["source"]["type"].string(); });
    }
    return kinds;
  }

  // Counts one object block whose "type" is `type`; `sourceType()` gives the "type" of its
  // "source", when it is a string, and is asked only where it decides.
  template <typename SourceType>
  void see(std::string_view type, SourceType&& sourceType) {
    const bool image = type == "image";
    const bool isAudio = type == "audio";
    images += image ? 1 : 0;
    audio |= isAudio;
    if ((image || isAudio) && !storedMedia) {
      const auto source = sourceType();
      storedMedia = source && *source == "velto_conversation_media";
    }
    attachment |= type == "attachment";
    staffItem |= type == "staff_item";
    staffRun |= type == "staff_run";
    runSummary |= type == "run_summary";
  }

  // Whether any kind but photos was seen.
  [[nodiscard]] bool beyondImages() const noexcept {
    return audio || storedMedia || attachment || staffItem || staffRun || runSummary;
  }
};

}  // namespace velto::conversations_internal

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_BLOCK_KINDS_H_
