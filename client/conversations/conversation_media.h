// ConversationMedia: a reference to one voice memo or image kept on the server inside one
// revision of a message, read from the message's content blocks.
//
// Not for fetching the media's bytes; the chat operations do that with this reference.
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_MEDIA_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_MEDIA_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/conversation_open_access.h"
#include "client/core/json_value.h"
#include "client/core/velto_server.h"
#include "client/core/stored_form.h"

namespace velto {

// One media block of one message revision. A plain value compared field by field,
// identified by `id()`. Decoding its stored form checks nothing beyond the types.
struct ConversationMedia {
  std::string messageID;                   // a UUID in any case
  std::int64_t blockIndex = 0;             // 0 to 99
  std::int64_t revision = 0;               // 1 or more
  std::string mediaType;                   // one of the image or audio types, exactly
  std::optional<std::int64_t> durationMs;  // 1 to 1,800,000; present exactly for audio

  static constexpr std::array<std::string_view, 4> imageMediaTypes{"image/png", "image/jpeg",
                                                                   "image/webp", "image/gif"};
  static constexpr std::array<std::string_view, 4> audioMediaTypes{"audio/mp4", "audio/webm",
                                                                   "audio/ogg", "audio/wav"};
  // Only the first this many content blocks of a message are read for media.
  static constexpr std::size_t blocksRead = 256;
  // At most this many media references are kept per message.
  static constexpr std::size_t maximumKept = 10;

  // "messageID:blockIndex:revision", the numbers in decimal.
  [[nodiscard]] std::string id() const;
  // Whether this is a voice memo: a duration is present.
  [[nodiscard]] bool isAudio() const { return durationMs.has_value(); }
  // Whether the reference is sound: a UUID message id, block index 0 to 99, revision 1 or
  // more, and either no duration with an image type, or 1 to 1,800,000 ms with an audio type.
  [[nodiscard]] bool isValid() const;

  // The reference in one content block of the message `messageID`: "source"."type"
  // "velto_conversation_media"; "type" "audio" or "image"; the source's "message_id", else
  // "messageId", exactly `messageID`; "block_index"/"blockIndex" and "revision" whole
  // numbers or decimal texts; "media_type"/"mediaType" a string, as sent; for audio the
  // block's "duration_ms"/"durationMs" (snake_case first; a present key decides). None
  // unless the result isValid() and audio carries a duration. Never throws.
  [[nodiscard]] static std::optional<ConversationMedia> make(JSONValueRef block,
                                                             std::string_view messageID);

  // The media references among a message's content blocks: the first 256 blocks read with
  // make(), each id() once (the first kept), at most the first 10; none when there is no
  // reference at all.
  [[nodiscard]] static std::optional<std::vector<ConversationMedia>> readBlocks(
      std::span<const JSONValue> blocks, std::string_view messageID);

  // The query of the media's route, in order: "revision", "access" and, for a discussion
  // other than the main one (ConversationOpen::discussionKey), "discussion_id" = its key.
  // Throws VeltoError unreadable "conversation media reference" when it is not isValid().
  [[nodiscard]] std::vector<URLQueryItem> queryItems(
      std::optional<std::string_view> discussionID, ConversationOpenAccess access) const;

  friend bool operator==(const ConversationMedia&, const ConversationMedia&) = default;
};

VELTO_STORED_FIELDS(ConversationMedia, messageID, blockIndex, revision, mediaType, durationMs)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_MEDIA_H_
