#include "client/conversations/chat_stored_file.h"

#include <algorithm>

#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

bool isLowercaseHexDigest(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool isPrintableASCIIWithoutSpace(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 33 && byte <= 126;
  });
}

}  // namespace

bool hasControlCharacter(std::string_view text) {
  for (const char32_t scalar : text::Scalars(text)) {
    if (text::isControl(scalar) || text::isFormat(scalar)) return true;
  }
  return false;
}

bool ChatStoredFile::isWellFormed() const {
  if (!isUUIDString(id) || !isUUIDString(generation)) return false;
  if (name.empty() || text::scalarCount(name) > 255 || hasControlCharacter(name)) return false;
  if (mediaType.empty() || mediaType.size() > 200 || !isPrintableASCIIWithoutSpace(mediaType)) {
    return false;
  }
  if (sizeBytes < 0 || sizeBytes > maximumBytes) return false;
  if (!isLowercaseHexDigest(sha256) || !isLowercaseHexDigest(custody)) return false;
  return text::characterCount(order) <= 100;
}

JSONValue ChatStoredFile::draftValue() const {
  VELTO_PRE(isWellFormed(), "validated immutable selection");
  return JSONValue::Object{
      {"id", id},
      {"generation", generation},
      {"name", name},
      {"media_type", mediaType},
      {"size_bytes", sizeBytes},
      {"sha256", sha256},
      {"order", order},
  };
}

JSONValue StoredCoding<ChatStoredFile>::encode(const ChatStoredFile& file) {
  return stored_form_internal::encodeRecord(file,
                                            veltoStoredFields(std::type_identity<ChatStoredFile>{}));
}

ChatStoredFile StoredCoding<ChatStoredFile>::decode(const JSONValue& value, StoredPath& path) {
  ChatStoredFile file = stored_form_internal::decodeRecord<ChatStoredFile>(
      value, path, veltoStoredFields(std::type_identity<ChatStoredFile>{}));
  if (!file.isWellFormed()) {
    path.fail(DecodingError::Kind::dataCorrupted, "id", "invalid retained file selection");
  }
  return file;
}

}  // namespace velto
