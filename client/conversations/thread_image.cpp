/*
 * Picks the inline images out of a message's content blocks. readBlocks judges a block by its
 * "type" alone and copies it whole, while read goes on into "source" and lets photoMediaType
 * decide whether the data and type are usable, so a block that readBlocks returns can still give
 * none in read.
 */
#include "client/conversations/thread_image.h"

#include "client/conversations/internal/json_lookup.h"
#include "client/conversations/internal/message_members.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

using conversations_internal::isString;

namespace {

bool isSpaceNotNewline(char32_t scalar) {
  return text::isWhiteSpace(scalar) && !text::isNewline(scalar);
}

}  // namespace

ThreadImage ThreadImage::make(std::string mediaType, std::string data) {
  // Tested before the moves below, which may leave both arguments empty.
  VELTO_PRE(!mediaType.empty() && !data.empty(), "a photo has a type and bytes");
  return ThreadImage{std::move(mediaType), std::move(data)};
}

std::vector<JSONValue> ThreadImage::readBlocks(std::span<const JSONValue> blocks) {
  std::vector<JSONValue> images;
  for (const JSONValue& block : blocks) {
    if (reading::isFilledObject(block) && isString(block["type"], "image")) {
      images.push_back(block);
    }
  }
  return images;
}

std::optional<ThreadImage> ThreadImage::read(JSONValueRef block) {
  if (block.object() == nullptr || !isString(block["type"], "image")) return std::nullopt;
  const JSONValueRef source = block["source"];
  const conversations_internal::MemberText data = source["data"].string();
  const auto type = conversations_internal::photoMediaType(data, source["media_type"].string(),
                                                           source["mediaType"].string());
  if (!type) return std::nullopt;
  return make(std::string(*type), std::string(*data));
}

conversations_internal::MemberText conversations_internal::photoMediaType(MemberText data,
                                                                         MemberText mediaType,
                                                                         MemberText camelType) {
  if (!data || (*data).empty()) return {};
  std::string_view type = "image/png";
  // The first spelling that is a string wins, even a blank one: "media_type" " " beside
  // "mediaType" "image/jpeg" gives none, not the second.
  if (mediaType) {
    type = *mediaType;
  } else if (camelType) {
    type = *camelType;
  }
  // A newline does not count as blank here: " \t" is refused, "\n" passes.
  if (text::allWhere(type, isSpaceNotNewline)) return {};
  return type;
}

}  // namespace velto
