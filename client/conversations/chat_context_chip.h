// ChatContextChip: context a message the person composes carries: a project (optionally one
// view version of it) or one exact published version of an original, with the title the
// composer shows. Its own stored form, the wire form a message's "context" list carries,
// and the chip for a reference in a message.
//
// Not for sending; the send operation tests the chips and places their wire forms.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_CONTEXT_CHIP_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_CONTEXT_CHIP_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/conversations/thread_reference.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One chip, identified in lists by id(); compared and hashed over all fields. A plain value,
// safe to share between threads when not modified.
struct ChatContextChip {
  std::string title;                              // what the chip shows; kept untrimmed
  std::optional<std::string> projectId;           // the project, for a project chip
  std::optional<std::string> viewVersionId;       // the project view version
  std::optional<std::string> artifactId;          // the original's artifact
  std::optional<std::string> artifactVersionId;   // the exact version of it
  std::optional<std::int64_t> manifestRevision;   // the published manifest's revision
  std::optional<std::string> manifestHash;        // the published manifest's digest

  // The message's "context" form of a chip: its fields without the title, each only when
  // present.
  struct Wire {
    std::optional<std::string> projectId;
    std::optional<std::string> viewVersionId;
    std::optional<std::string> artifactId;
    std::optional<std::string> artifactVersionId;
    std::optional<std::int64_t> manifestRevision;
    std::optional<std::string> manifestHash;

    // The wire form of `chip`.
    [[nodiscard]] static Wire of(const ChatContextChip& chip);

    friend bool operator==(const Wire&, const Wire&) = default;
  };

  // Bounds, in characters.
  static constexpr std::size_t maximumProjectID = 200;
  static constexpr std::size_t maximumViewVersionID = 100;
  static constexpr std::size_t maximumArtifactID = 100;  // artifactId and artifactVersionId
  static constexpr std::size_t manifestHashLength = 64;
  // The title of a chip for a reference that has none.
  static constexpr std::string_view originalTitle = "Original";

  // An original chip of the parts, title untrimmed. Reports, when broken, "a chip is named"
  // (the title holds more than white space) and "a project, or an original named exactly"
  // (isProjectOrOriginal); the chip is still made.
  [[nodiscard]] static ChatContextChip original(std::string artifactID, std::string versionID,
                                                std::int64_t manifestRevision,
                                                std::string manifestHash, std::string title);

  // The chip for a reference: only an artifact reference with a manifest revision of 1 or
  // more and a digest of 64 hexadecimal digits, its id and version 1 to 100 characters
  // each; titled by the reference's title when that holds more than white space, else
  // "Original". None for every other reference.
  [[nodiscard]] static std::optional<ChatContextChip> about(const ThreadReference& reference);

  // "project:" and the project id; else "original:", the artifact id, ":" and the version
  // (each empty when absent).
  [[nodiscard]] std::string id() const;

  // Whether the chip has one of the two shapes, title aside. A project chip: a project id of
  // 1 to 200 characters, a view version absent or at most 100 characters, no original
  // field. An original chip: no project field, artifact id and version of 1 to 100
  // characters each, a revision of 1 or more and a digest of exactly 64 hexadecimal digits
  // (0-9, a-f, A-F or their fullwidth forms).
  [[nodiscard]] bool isProjectOrOriginal() const;
  // isProjectOrOriginal(), and a title that holds more than white space and newlines.
  [[nodiscard]] bool isWellFormed() const;

  friend bool operator==(const ChatContextChip&, const ChatContextChip&) = default;
};

VELTO_STORED_FIELDS(ChatContextChip, title, projectId, viewVersionId, artifactId,
                    artifactVersionId, manifestRevision, manifestHash)
VELTO_STORED_FIELDS(ChatContextChip::Wire, projectId, viewVersionId, artifactId,
                    artifactVersionId, manifestRevision, manifestHash)

// The chip's own form: "title" always, the other fields only when present. Decoding refuses
// a chip that is not well formed with a dataCorrupted error on "title": "a chip is a project
// or an exact original".
template <>
struct StoredCoding<ChatContextChip> {
  static constexpr std::string_view notAChip = "a chip is a project or an exact original";
  static JSONValue encode(const ChatContextChip& chip);
  static ChatContextChip decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

// Hashes over all fields (with their presence), agreeing with ==.
template <>
struct std::hash<velto::ChatContextChip> {
  std::size_t operator()(const velto::ChatContextChip& chip) const noexcept;
};

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_CONTEXT_CHIP_H_
