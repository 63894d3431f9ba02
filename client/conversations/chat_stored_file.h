// ChatStoredFile: the record of one file original a person attached to a message, kept on
// the device until the server accepts it: its bounds, its stored and draft forms, and the
// capture, location and release of the original on disk; and hasControlCharacter, the
// control-character test its name rule uses.
//
// Not for moving files to or from the server (ChatAPI::uploadFile, ChatAPI::downloadFile).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_STORED_FILE_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_STORED_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

class Clock;
struct ChatStoredFileCaptureRequest;

// Whether any Unicode scalar of `text` is a control character: general category Cc
// (controls) or Cf (format characters: soft hyphen, zero-width joiner, direction marks).
// False for the empty text.
[[nodiscard]] bool hasControlCharacter(std::string_view text);

// One stored file original. A plain value, compared field by field; never changes after
// capture. Decoding its stored form requires every field and then `isWellFormed`.
//
// Originals live in the application-support folder under "Velto/ChatFiles/<custody>/<id>":
// folders of mode 0700, one file of mode 0600 per original holding exactly its bytes.
// Every operation may run on any thread; two captures never share a file.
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
  // The words of a capture over maximumBytes.
  static constexpr std::string_view tooLarge = "Choose up to five files, each within 25 MiB.";
  // The words of a capture whose name is empty, over 255 scalars or holds a control
  // character.
  static constexpr std::string_view unusableName =
      "This file's name can't be sent. Rename the file and attach it again.";
  // The words of a capture whose media type is empty, over 200 bytes or not printable ASCII.
  static constexpr std::string_view unusableMediaType =
      "This kind of file can't be attached. Choose another file.";
  // The words of an original the device could not write or find a folder for.
  static constexpr std::string_view notKept =
      "This device couldn't keep the file. Check its free space and try again.";
  // The words of an original the device could not remove.
  static constexpr std::string_view notReleased =
      "This device couldn't remove the file's original. Try again.";

  // The custody digest of a server and an account: SHA-256, as 64 lowercase hexadecimal
  // digits, of the canonical origin, a line feed and the account lower-cased. The canonical
  // origin is VeltoServer::make's (scheme and host lower-cased, a default port and trailing
  // slashes dropped), so "https://Core.example/" and "https://core.example:443" keep one
  // custody; a text that is no origin is used as it stands.
  [[nodiscard]] static std::string custodyOf(std::string_view origin, std::string_view account);

  // Keeps `data` as a new original named `name`, of `mediaType`, chosen in the draft
  // `generation`, and returns its record: a fresh lowercase UUID as id, the SHA-256 of the
  // data, the custody of `origin` and `account`, and an order of `clock`'s current
  // milliseconds (raised above the count in front of `after`'s first colon when that lies
  // in 0 to 8,999,999,999,999,999) zero-filled to 16 digits, ":" and the id. All but
  // `after` and `clock` are required.
  // Throws UnexpectedFailure ("exact account and draft") for an empty origin or account or
  // a generation that is no UUID; invalid_input tooLarge for data over maximumBytes,
  // unusableName or unusableMediaType for a name or media type out of bounds; unavailable
  // notKept when there is no application-support folder or the write fails. Nothing is
  // left half-written; the record is returned only once its file is in place. Temporary
  // files an earlier capture left in the custody folder are removed once an hour old.
  [[nodiscard]] static ChatStoredFile capture(std::string_view data,
                                              const ChatStoredFileCaptureRequest& request);

  // The record of a draft form for `origin` and `account`: id, generation, name, sha256 and
  // order copied as they are, mediaType from "media_type", sizeBytes from "size_bytes" (a
  // whole number), the custody made anew (never read from the draft), then decoded as the
  // stored form. Throws UnexpectedFailure ("exact local account") for an empty origin or
  // account; the stored form's DecodingError for a missing or mistyped member, or
  // dataCorrupted "invalid retained file selection" on "id" for a record out of bounds.
  [[nodiscard]] static ChatStoredFile fromDraft(const JSONValue& draft, std::string_view origin,
                                                std::string_view account);

  // Where the original lies, as a path's text (a std::filesystem::path is made from it; text
  // keeps <filesystem> out of every header holding an attachment). Throws UnexpectedFailure
  // ("validated stored selection") for a record that is not well-formed, and unavailable
  // notKept when there is no application-support folder.
  [[nodiscard]] std::string localURL() const;

  // Removes the original, for the caller to run once the server has accepted the file. An
  // original that is gone already (or no application-support folder) counts as removed;
  // the custody folder stays. Throws UnexpectedFailure ("one generated local original")
  // for a record that is not well-formed and unavailable notReleased when removal fails.
  void releaseAfterAcceptance() const;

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
