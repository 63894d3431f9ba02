// DirectoryLayoutAnswer: what every sidebar layout write answers (the layout the server now
// holds, its new version or move token, the group concerned and the rows it skipped), with
// the reader the writes share.
#ifndef VELTO_CLIENT_DIRECTORY_DIRECTORY_LAYOUT_ANSWER_H_
#define VELTO_CLIENT_DIRECTORY_DIRECTORY_LAYOUT_ANSWER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/directory/directory_layout.h"

namespace velto {

// A value; equality field by field.
struct DirectoryLayoutAnswer {
  DirectoryLayout arrangement;
  // The layout's new version in its digits, or a move's token.
  std::optional<std::string> version;
  // The group the write concerned, 1 to 40 characters.
  std::optional<std::string> groupID;
  // The row keys the server skipped, in the order answered.
  std::vector<std::string> skipped;

  // Reports "a version, in its digits, or a move's token" and "a group, by its id" when
  // broken; the answer is made as given.
  DirectoryLayoutAnswer(DirectoryLayout arrangement, std::optional<std::string> version,
                        std::optional<std::string> groupID, std::vector<std::string> skipped);

  // The answer of the write `answerTo`. Throws VeltoError unreadable naming `answerTo` when
  // "arrangement" is not an object or "version" is a text that is neither a version nor a
  // token. A "groupId" over 40 characters reads as none; "skipped" keeps the trimmed
  // placeable keys among its texts.
  [[nodiscard]] static DirectoryLayoutAnswer read(const JSONValue& answer,
                                                  std::string_view answerTo);

  friend bool operator==(const DirectoryLayoutAnswer&, const DirectoryLayoutAnswer&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_DIRECTORY_DIRECTORY_LAYOUT_ANSWER_H_
