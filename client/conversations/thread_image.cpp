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
  return conversations_internal::imageOfSource(
      source["data"].string(), source["media_type"].string(), source["mediaType"].string());
}

std::optional<ThreadImage> conversations_internal::imageOfSource(MemberText data,
                                                                MemberText mediaType,
                                                                MemberText camelType) {
  if (!data || (*data).empty()) return std::nullopt;
  std::string_view type = "image/png";
  if (mediaType) {
    type = *mediaType;
  } else if (camelType) {
    type = *camelType;
  }
  if (text::trimmedWhere(type, isSpaceNotNewline).empty()) return std::nullopt;
  return ThreadImage::make(std::string(type), std::string(*data));
}

}  // namespace velto
