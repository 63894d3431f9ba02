/*
 * Builds chat attachments from raw bytes, a stored file, a server block or saved JSON, and turns
 * them back into bytes or a model block. The readers of outside data, audio() and the stored
 * decode, check every bound themselves and call make() only with media that passes, because make()
 * reports a breach but still builds the value. Both pass on decoded bytes, which make() encodes
 * again, so accepted text is not carried over as received. The presence of a duration or a file,
 * not a tag, tells the kinds apart.
 */
#include "client/conversations/chat_attachment.h"

#include "client/conversations/internal/json_lookup.h"
#include "contract/check.h"

namespace velto {

using conversations_internal::firstPresent;
using conversations_internal::isOneOf;
using conversations_internal::isString;

// A missing duration selects the photo rules, so the duration alone can decide the result:
// "audio/mp4" without one is refused, and so is "image/png" with 5000 ms. A byteCount of 0 passes,
// which is why callers test for empty bytes separately.
bool ChatAttachment::isBoundedMedia(std::string_view mediaType, std::size_t byteCount,
                                    std::optional<std::int64_t> durationMs) {
  if (!durationMs) {
    return isOneOf(photoMediaTypes, mediaType) && byteCount <= maximumPhotoBytes;
  }
  return *durationMs >= 1 && *durationMs <= maximumAudioDurationMs &&
         isOneOf(audioMediaTypes, mediaType) && byteCount <= maximumAudioBytes;
}

ChatAttachment ChatAttachment::make(std::string mediaType, std::span<const std::uint8_t> bytes,
                                    std::optional<std::int64_t> durationMs) {
  VELTO_PRE(!bytes.empty(), "an attachment retains its original bytes");
  VELTO_PRE(isBoundedMedia(mediaType, bytes.size(), durationMs),
            "bounded photo or measured voice memo");
  return ChatAttachment{std::move(mediaType), base64Encode(bytes), durationMs, std::nullopt};
}

ChatAttachment ChatAttachment::make(ChatStoredFile file) {
  // Copied rather than moved, because the whole file, its media type included, is moved into the
  // attachment next.
  std::string mediaType = file.mediaType;
  return ChatAttachment{std::move(mediaType), std::string(), std::nullopt, std::move(file)};
}

std::optional<ChatAttachment> ChatAttachment::audio(JSONValueRef contentBlock) {
  if (contentBlock.object() == nullptr || !isString(contentBlock["type"], "audio")) {
    return std::nullopt;
  }
  const JSONValueRef source = contentBlock["source"];
  if (source.object() == nullptr || !isString(source["type"], "base64")) return std::nullopt;

  const auto mediaType = firstPresent(source, "media_type", "mediaType").string();
  if (!mediaType || !isOneOf(audioMediaTypes, *mediaType)) return std::nullopt;

  const auto duration = JSONValue::readInt(firstPresent(contentBlock, "duration_ms", "durationMs"));
  if (!duration || *duration < 1 || *duration > maximumAudioDurationMs) return std::nullopt;

  const auto data = source["data"].string();
  // The limit is 4 * ceil(8,388,608 / 3) = 4 * 2,796,203 = 11,184,812. Text of exactly that length
  // with a single padding character less decodes to 8,388,609 bytes, one too many, so the decoded
  // size is still tested below.
  if (!data || data->size() > maximumBase64Bytes) return std::nullopt;
  const auto bytes = base64Decode(*data);
  if (!bytes || bytes->empty() || bytes->size() > maximumAudioBytes) return std::nullopt;

  return make(std::string(*mediaType), *bytes, duration);
}

JSONValue ChatAttachment::contentBlock() const {
  JSONValue::Object block{
      {"type", durationMs ? "audio" : "image"},
      {"source", JSONValue::Object{{"type", "base64"}, {"media_type", mediaType}, {"data", data}}},
  };
  if (durationMs) block.insertOrAssign("duration_ms", *durationMs);
  JSONValue value(std::move(block));
  VELTO_POST(value["source"]["data"].string() == std::optional<std::string_view>(data),
             "the frozen original is unchanged");
  return value;
}

Bytes ChatAttachment::bytes() const {
  if (file) return {};
  auto decoded = base64Decode(data);
  // The field can be changed after make() has filled it, so the decoding is checked here instead
  // of assumed.
  if (!VELTO_INVARIANT(decoded.has_value(), "an attachment holds valid base64")) return {};
  return std::move(*decoded);
}

JSONValue StoredCoding<ChatAttachment>::encode(const ChatAttachment& attachment) {
  return stored_form_internal::encodeRecord(
      attachment, veltoStoredFields(std::type_identity<ChatAttachment>{}));
}

ChatAttachment StoredCoding<ChatAttachment>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  // A stored file settles the record at once: its media type comes from the file itself, not from
  // the record's own "mediaType".
  if (auto file = keys.optional<ChatStoredFile>("file")) {
    return ChatAttachment::make(std::move(*file));
  }
  auto mediaType = keys.required<std::string>("mediaType");
  const auto data = keys.required<std::string>("data");
  const auto durationMs = keys.optional<std::int64_t>("durationMs");
  // The length is tested before the text is decoded.
  std::optional<Bytes> bytes;
  // Text over the limit leaves bytes unset, so it ends in the same error as undecodable text. The
  // limit is that of a voice memo; a photo between 5 and 8 MiB gets past it and is refused by
  // isBoundedMedia.
  if (data.size() <= ChatAttachment::maximumBase64Bytes) bytes = base64Decode(data);
  if (!bytes || bytes->empty() ||
      !ChatAttachment::isBoundedMedia(mediaType, bytes->size(), durationMs)) {
    // This must not return, since bytes is dereferenced right after.
    keys.corrupted("data", "invalid or oversized saved media");
  }
  return ChatAttachment::make(std::move(mediaType), *bytes, durationMs);
}

}  // namespace velto
