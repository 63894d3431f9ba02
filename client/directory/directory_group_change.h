// The edits of the person's own sidebar groups (DirectoryGroupChange: create, rename, move,
// delete), the version a write expects (DirectoryExpected), one row of a new group
// (DirectoryGroupRow) and what every group write carries besides its edit
// (DirectoryWriteFields).
#ifndef VELTO_CLIENT_DIRECTORY_DIRECTORY_GROUP_CHANGE_H_
#define VELTO_CLIENT_DIRECTORY_DIRECTORY_GROUP_CHANGE_H_

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/directory/directory_section.h"

namespace velto {

// The version a write expects the server to hold.
class DirectoryExpected {
 public:
  enum class Case { version, any, unplaced };

  // The version the client saw, in its digits; sent as that text.
  static DirectoryExpected version(std::string digits) {
    return {Case::version, std::move(digits)};
  }
  // No expectation; nothing is sent.
  static DirectoryExpected any() { return {Case::any, {}}; }
  // The row or group is expected to be unplaced; sent as null.
  static DirectoryExpected unplaced() { return {Case::unplaced, {}}; }

  [[nodiscard]] Case kind() const { return case_; }
  // The digits of `version`; empty for the other cases.
  [[nodiscard]] const std::string& digits() const& { return digits_; }
  const std::string& digits() const&& = delete;  // would dangle

  friend bool operator==(const DirectoryExpected&, const DirectoryExpected&) = default;

 private:
  DirectoryExpected(Case c, std::string digits) : case_(c), digits_(std::move(digits)) {}
  Case case_;
  std::string digits_;
};

// One row of a new group and the version expected of it.
struct DirectoryGroupRow {
  std::string rowKey;
  DirectoryExpected expected = DirectoryExpected::any();

  // Reports "a row, by its key" and, for a version, "a version, in its digits" when broken;
  // the row is made as given.
  DirectoryGroupRow(std::string rowKey, DirectoryExpected expected);

  friend bool operator==(const DirectoryGroupRow&, const DirectoryGroupRow&) = default;
};

// What every group write carries besides its edit.
struct DirectoryWriteFields {
  std::string operationID;
  DirectoryExpected expected = DirectoryExpected::any();

  // Reports "a lowercase operation id" when `operationID` is not a UUID in lower case; the
  // fields are made as given.
  DirectoryWriteFields(std::string operationID, DirectoryExpected expected);

  // Whether `id` is a UUID written in lower case.
  [[nodiscard]] static bool isOperationID(std::string_view id);

  friend bool operator==(const DirectoryWriteFields&, const DirectoryWriteFields&) = default;
};

// One edit of the groups. `before` and `after` name other groups the group lands next to.
struct DirectoryGroupChange {
  struct Create {
    std::string name{};
    std::vector<DirectoryGroupRow> rows{};
    std::optional<std::string> before{};
    std::optional<std::string> after{};
    std::optional<DirectorySort> sort{};
    friend bool operator==(const Create&, const Create&) = default;
  };
  struct Rename {
    std::string groupID{};
    std::string name{};
    friend bool operator==(const Rename&, const Rename&) = default;
  };
  struct Move {
    std::string groupID{};
    std::optional<std::string> before{};
    std::optional<std::string> after{};
    friend bool operator==(const Move&, const Move&) = default;
  };
  struct Delete {
    std::string groupID{};
    friend bool operator==(const Delete&, const Delete&) = default;
  };

  std::variant<Create, Rename, Move, Delete> edit;

  friend bool operator==(const DirectoryGroupChange&, const DirectoryGroupChange&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_DIRECTORY_DIRECTORY_GROUP_CHANGE_H_
