// ChatStoredFile: the record of one file original a person attached to a message, kept on
// the device until the server accepts it, with its bounds, its stored form and its draft
// form; and hasControlCharacter, the control-character test its name rule uses.
//
// Not (yet) for capturing, locating or releasing the original on disk.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_STORED_FILE_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_STORED_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// Whether any Unicode scalar of `text` is a control character: general category Cc
// (controls) or Cf (format characters: soft hyphen, zero-width joiner, direction marks).
// False for the empty text.
[[nodiscard]] bool hasControlCharacter(std::string_view text);

// One stored file original. A plain value, compared field by field; never changes after
// capture. Decoding its stored form requires every field and then `isWellFormed`.
struct ChatStoredFile {
  std::string id;          // lowercase UUID; the original's file name on disk
  std::string generation;  // the draft generation it was chosen in (UUID text, as given)
  std::string name;        // 1 to 255 Unicode scalars, no control character
  std::string mediaType;   // 1 to 200 bytes, each printable ASCII other than space
  std::int64_t sizeBytes = 0;  // 0 to maximumBytes
  std::string sha256;      // 64 lowercase hexadecimal digits
  std::string order;       // sort key within the draft, at most 100 characters
  std::string custody;     // 64 lowercase hexadecimal digits

  // The largest original, in bytes (25 MiB).
  static constexpr std::int64_t maximumBytes = 26'214'400;
  // The words shown when the original is gone from the device.
  static constexpr std::string_view originalMissing =
      "This file's original isn't on this device. Remove it and attach it again.";

  // Whether every field is within its bound: id and generation are UUIDs; the name is 1 to
  // 255 scalars without a control character; the media type 1 to 200 bytes of 33-126; the
  // size 0 to maximumBytes; sha256 and custody 64 lowercase hex digits; the order at most
  // 100 characters.
  [[nodiscard]] bool isWellFormed() const;

  // The draft form: id, generation, name, media_type, size_bytes (a number), sha256 and
  // order; no custody. Precondition "validated immutable selection" (isWellFormed) is
  // reported when broken and the value is built anyway.
  [[nodiscard]] JSONValue draftValue() const;

  friend bool operator==(const ChatStoredFile&, const ChatStoredFile&) = default;
};

VELTO_STORED_FIELDS(ChatStoredFile, id, generation, name, mediaType, sizeBytes, sha256, order,
                    custody)

// The generated form; decoding then requires isWellFormed(), else a dataCorrupted error on
// "id": "invalid retained file selection".
template <>
struct StoredCoding<ChatStoredFile> {
  static JSONValue encode(const ChatStoredFile& file);
  static ChatStoredFile decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_STORED_FILE_H_
