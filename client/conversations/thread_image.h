// ThreadImage: an image a message carries inline, as its content block holds it, and the
// readers that find image blocks among a message's content blocks.
//
// Not for decoding or showing the image; its base64 data is kept as received.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_IMAGE_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_IMAGE_H_

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// An inline image. A plain value, compared field by field; both fields are not empty.
struct ThreadImage {
  std::string mediaType;  // the image's media type, as sent
  std::string data;       // the image's base64 text, as sent (not decoded here)

  // An image with both texts unchanged. Precondition "a photo has a type and bytes": both
  // are not empty; a broken rule is reported and the image is still made.
  [[nodiscard]] static ThreadImage make(std::string mediaType, std::string data);

  // The image blocks among a message's content blocks, in order and unchanged: the
  // non-empty objects whose "type" is the string "image".
  [[nodiscard]] static std::vector<JSONValue> readBlocks(std::span<const JSONValue> blocks);

  // One image block: "type" "image"; "source"."data" a non-empty string; the media type
  // "source"."media_type" when a string, else "source"."mediaType" when a string, else
  // "image/png", not blank once white space other than newlines is trimmed from its ends
  // (kept untrimmed). None otherwise; never throws.
  [[nodiscard]] static std::optional<ThreadImage> read(JSONValueRef block);

  friend bool operator==(const ThreadImage&, const ThreadImage&) = default;
};

VELTO_STORED_FIELDS(ThreadImage, mediaType, data)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_IMAGE_H_
