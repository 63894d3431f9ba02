// ChatAttachment: a photo, voice memo or stored file sent with a chat message, with the
// bounds of each kind, its model content block, the recovery of its bytes, and the reader
// of voice memos from the server's content blocks.
//
// Not for keeping file originals on disk (chat_stored_file.h) or for inline images the
// server shows in a message (thread_image.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_ATTACHMENT_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_ATTACHMENT_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "client/conversations/chat_stored_file.h"
#include "client/core/base64.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One attachment. With a `file` it is a stored file; otherwise with a `durationMs` a voice
// memo; otherwise a photo. A plain value, compared field by field. Decoding its stored form
// checks the saved media again (see the stored-form declaration).
//
// Safe to share between threads when not modified. Copying copies the base64 text (up to
// 11 MB for a voice memo); move it where you can.
struct ChatAttachment {
  std::string mediaType;                 // the media type, compared exactly
  std::string data;                      // standard base64 of the bytes; empty for a file
  std::optional<std::int64_t> durationMs;  // a voice memo's length in milliseconds
  std::optional<ChatStoredFile> file;    // the stored original of a file attachment

  // The largest voice memo, in bytes (8 MiB).
  static constexpr std::size_t maximumAudioBytes = 8'388'608;
  // The longest voice memo, in milliseconds (30 minutes).
  static constexpr std::int64_t maximumAudioDurationMs = 1'800'000;
  // The media types a voice memo may have, in this order.
  static constexpr std::array<std::string_view, 4> audioMediaTypes{"audio/mp4", "audio/webm",
                                                                   "audio/ogg", "audio/wav"};
  // The media types a photo may have.
  static constexpr std::array<std::string_view, 2> photoMediaTypes{"image/png", "image/jpeg"};
  // The largest photo, in bytes (5 MiB).
  static constexpr std::size_t maximumPhotoBytes = 5'242'880;
  // The longest base64 text of a voice memo or photo, in UTF-8 bytes: the base64 length of
  // 8 MiB. Longer texts are refused before they are decoded.
  static constexpr std::size_t maximumBase64Bytes = 11'184'812;

  // A photo (no duration) or voice memo whose `data` is the standard base64 of `bytes`.
  // Preconditions "an attachment retains its original bytes" (not empty) and "bounded photo
  // or measured voice memo" (a photo: png or jpeg, at most 5 MiB; a memo: 1 to 1,800,000 ms,
  // an audio media type, at most 8 MiB) are reported when broken; the attachment is still made.
  [[nodiscard]] static ChatAttachment make(std::string mediaType, std::span<const std::uint8_t> bytes,
                                           std::optional<std::int64_t> durationMs);

  // A stored-file attachment: the file's media type, empty data, no duration.
  [[nodiscard]] static ChatAttachment make(ChatStoredFile file);

  // A voice memo read from a server content block: "type" "audio"; "source"."type"
  // "base64"; the media type "source"."media_type", else "source"."mediaType" (the first
  // present key decides) one of audioMediaTypes exactly; the duration "duration_ms", else
  // "durationMs" (first present key decides) a whole number or decimal text of 1 to
  // 1,800,000; "source"."data" at most 11,184,812 bytes of strict base64 holding 1 to 8 MiB.
  // The memo's data is the bytes encoded anew. None otherwise; never throws.
  [[nodiscard]] static std::optional<ChatAttachment> audio(JSONValueRef contentBlock);

  // Whether the media meets the bounds of its kind: a photo (no duration) png or jpeg of at
  // most 5 MiB, or a voice memo of 1 to 1,800,000 ms, an audio media type and at most 8 MiB.
  // `byteCount` is the decoded length.
  [[nodiscard]] static bool isBoundedMedia(std::string_view mediaType, std::size_t byteCount,
                                           std::optional<std::int64_t> durationMs);

  // Whether it is a voice memo: it has a duration.
  [[nodiscard]] bool isAudio() const { return durationMs.has_value(); }
  // Whether it refers to an original kept on disk: it has a stored file.
  [[nodiscard]] bool isFile() const { return file.has_value(); }

  // The model content block: {"type": "audio" with a duration, else "image", "source":
  // {"type": "base64", "media_type": mediaType, "data": data}, "duration_ms": the duration
  // (only for a memo)}. Postcondition "the frozen original is unchanged".
  [[nodiscard]] JSONValue contentBlock() const;

  // The bytes: empty for a stored file; the decoded data otherwise. Data that is not strict
  // base64 gives an empty buffer and breaks the invariant "an attachment holds valid base64".
  [[nodiscard]] Bytes bytes() const;

  friend bool operator==(const ChatAttachment&, const ChatAttachment&) = default;
};

VELTO_STORED_FIELDS(ChatAttachment, mediaType, data, durationMs, file)

// Keys "mediaType", "data", "durationMs" and "file". Decoding a "file" (not null) gives a
// stored-file attachment and reads nothing else; otherwise "data" must be at most 11,184,812
// bytes of strict base64 holding at least one byte within the bounds of its kind, else a
// dataCorrupted error on "data": "invalid or oversized saved media"; the attachment is then
// made anew from the decoded bytes (canonical base64).
template <>
struct StoredCoding<ChatAttachment> {
  static JSONValue encode(const ChatAttachment& attachment);
  static ChatAttachment decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_ATTACHMENT_H_
