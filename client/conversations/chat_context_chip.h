// ChatContextChip: context a composed message carries: a project (with its view version) or
// one exact published version of an original (artifact version, manifest revision and
// digest); its id, its own stored form and the wire form a message's context list carries.
//
// Not for sending it; the send operations turn chips into their source references.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_CONTEXT_CHIP_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_CONTEXT_CHIP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/conversations/thread_reference.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One chip; compared field by field, identified by id(). A plain value.
struct ChatContextChip {
  std::string title;                               // kept untrimmed
  std::optional<std::string> projectId;            // a project chip
  std::optional<std::string> viewVersionId;        // a project chip
  std::optional<std::string> artifactId;           // an original chip
  std::optional<std::string> artifactVersionId;    // an original chip
  std::optional<std::int64_t> manifestRevision;    // an original chip
  std::optional<std::string> manifestHash;         // an original chip

  static constexpr std::size_t maximumProjectID = 200;
  static constexpr std::size_t maximumPart = 100;  // view version, artifact, artifact version

  // An original chip. Reports "a chip is named" (a blank title) and "a project, or an
  // original named exactly" (parts outside their bounds, a digest that is not 64 hex
  // digits, ASCII or full-width); the chip is made all the same.
  [[nodiscard]] static ChatContextChip original(std::string artifactID, std::string versionID,
                                                std::int64_t manifestRevision,
                                                std::string manifestHash, std::string title);

  // The chip of an exactly named artifact reference (id and version 1 to 100 characters,
  // revision 1 or more, a 64-digit digest), titled by the reference's title when it holds
  // more than white space, else "Original". None for every other reference.
  [[nodiscard]] static std::optional<ChatContextChip> about(const ThreadReference& reference);

  // Whether the chip is well formed: a title that is not blank and one of the two shapes.
  [[nodiscard]] bool isWellFormed() const;
  // Whether the chip has the project shape, or the original shape (the title not tested).
  [[nodiscard]] bool isProject() const;
  [[nodiscard]] bool isOriginal() const;

  // "project:<projectId>", else "original:<artifactId>:<artifactVersionId>" (empty parts
  // when absent).
  [[nodiscard]] std::string id() const;

  // The form a message's context list carries: the six ids, each when present, no title.
  [[nodiscard]] JSONValue wire() const;

  friend bool operator==(const ChatContextChip&, const ChatContextChip&) = default;
};

// Its own form: "title" always, the other six keys when present. Decoding a chip that is
// not well formed fails with dataCorrupted on "title", "a chip is a project or an exact
// original".
template <>
struct StoredCoding<ChatContextChip> {
  static JSONValue encode(const ChatContextChip& chip);
  static ChatContextChip decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_CONTEXT_CHIP_H_
