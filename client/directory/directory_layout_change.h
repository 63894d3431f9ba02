// The edits the person makes to the sidebar's layout: where a moved row lands
// (DirectoryBefore) and one edit (DirectoryLayoutChange: a section's order, a row's move,
// agents apart, orgs apart). DirectoryArrange::applying applies one to a layout; the layout
// writes send the same edits to the server.
#ifndef VELTO_CLIENT_DIRECTORY_DIRECTORY_LAYOUT_CHANGE_H_
#define VELTO_CLIENT_DIRECTORY_DIRECTORY_LAYOUT_CHANGE_H_

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/directory/directory_section.h"

namespace velto {

// Where a moved row lands in a section's stored order.
class DirectoryBefore {
 public:
  enum class Case { before, sorted, end };

  // Right in front of the row keyed `key`.
  static DirectoryBefore before(std::string key) { return {Case::before, std::move(key)}; }
  // At no stored place: the row is left to the section's order.
  static DirectoryBefore sorted() { return {Case::sorted, std::nullopt}; }
  // At the end of the stored order.
  static DirectoryBefore end() { return {Case::end, std::nullopt}; }

  [[nodiscard]] Case kind() const { return case_; }
  // The row it lands in front of, for `before`.
  [[nodiscard]] const std::optional<std::string>& key() const& { return key_; }
  const std::optional<std::string>& key() const&& = delete;  // would dangle

  friend bool operator==(const DirectoryBefore&, const DirectoryBefore&) = default;

 private:
  DirectoryBefore(Case c, std::optional<std::string> key) : case_(c), key_(std::move(key)) {}
  Case case_;
  std::optional<std::string> key_;
};

// One edit of the layout.
struct DirectoryLayoutChange {
  // Give `section` the order `sort`; `shown` is the section's keys as drawn now.
  struct Sort {
    DirectorySectionKey section = DirectorySectionKey::pinned();
    DirectorySort sort = DirectorySort::recent;
    std::optional<std::vector<std::string>> shown{};
    friend bool operator==(const Sort&, const Sort&) = default;
  };
  // Put `row` into `to`; `shown` is the target section's keys as drawn now.
  struct Move {
    std::string row{};
    DirectorySectionKey to = DirectorySectionKey::pinned();
    DirectoryBefore before = DirectoryBefore::sorted();
    std::optional<std::vector<std::string>> shown{};
    friend bool operator==(const Move&, const Move&) = default;
  };
  // Show agents in a list of their own, or together with people.
  struct Sections {
    bool agentsApart = false;
    friend bool operator==(const Sections&, const Sections&) = default;
  };
  // Keep organisations apart.
  struct Orgs {
    bool apart = false;
    friend bool operator==(const Orgs&, const Orgs&) = default;
  };

  std::variant<Sort, Move, Sections, Orgs> edit;

  friend bool operator==(const DirectoryLayoutChange&, const DirectoryLayoutChange&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_DIRECTORY_DIRECTORY_LAYOUT_CHANGE_H_
