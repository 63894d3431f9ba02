// ArchiveAnswer: what velto_conversation_archive answers when a row is archived or brought
// back (the direction applied, the row and the archive's version), with its reader.
//
// Not the archive call itself (the chat area's) and not the local archiving overlay
// (Directory::archiving).
#ifndef VELTO_CLIENT_DIRECTORY_ARCHIVE_ANSWER_H_
#define VELTO_CLIENT_DIRECTORY_ARCHIVE_ANSWER_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// A value; equality field by field.
struct ArchiveAnswer {
  // The direction the server applied: true archived, false restored.
  bool archived = false;
  // The row archived or restored, an archivable key.
  std::optional<std::string> rowKey;
  // The archive's version, only while archived.
  std::optional<std::string> archiveVersion;

  // The tool whose answer this is.
  static constexpr std::string_view tool = "velto_conversation_archive";

  // Reports "a version only while archived" and "an archive key" when broken; the answer is
  // made as given.
  ArchiveAnswer(bool archived, std::optional<std::string> rowKey,
                std::optional<std::string> archiveVersion);

  // The answer to a call that asked for `archived`. Throws VeltoError unreadable naming the
  // tool unless "archived" is that boolean. A version (read only when archiving) over 80
  // characters, and a row key that is over 80 characters or not archivable, are dropped.
  [[nodiscard]] static ArchiveAnswer read(const JSONValue& answer, bool archived);

  friend bool operator==(const ArchiveAnswer&, const ArchiveAnswer&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_DIRECTORY_ARCHIVE_ANSWER_H_
