/*
 * Matches the answer's direction to the one asked for, then passes the optional fields through
 * their readers, and the constructor checks the result.
 */
#include "client/directory/archive_answer.h"

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "client/directory/directory_fields.h"
#include "client/directory/directory_row_key.h"
#include "contract/check.h"

namespace velto {

namespace {

namespace f = directory_fields;
constexpr std::size_t kMaxVersion = 80;

}  // namespace

ArchiveAnswer::ArchiveAnswer(bool archived_, std::optional<std::string> rowKey_,
                             std::optional<std::string> archiveVersion_)
    : archived(archived_), rowKey(std::move(rowKey_)), archiveVersion(std::move(archiveVersion_)) {
  VELTO_PRE(
      !archiveVersion || (archived && reading::hasCharacters(*archiveVersion, 1, kMaxVersion)),
      "a version only while archived");
  VELTO_PRE(!rowKey || DirectoryRowKey::isArchivable(*rowKey), "an archive key");
}

ArchiveAnswer ArchiveAnswer::read(const JSONValue& answer, bool archived) {
  // boolValue gives an optional, so a missing or non-boolean member equals neither direction and
  // throws too.
  if (answer["archived"].boolValue() != archived) throw VeltoError::unreadable(tool);
  std::optional<std::string> version;
  // Stays empty on a restore, which keeps the constructor's rule that a version needs `archived`
  // to be true.
  if (archived) version = reading::displayText(answer["archiveVersion"], kMaxVersion);
  return ArchiveAnswer(archived, f::archiveKey(answer["rowKey"]), std::move(version));
}

}  // namespace velto
