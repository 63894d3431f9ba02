// The vocabulary the sidebar arrangement, the layout and the sidebar writes share: the three
// orders of a section, the section keys with their wire names, the stored state of a
// built-in list and one arranged section as the host draws it and the server may send it.
#ifndef VELTO_CLIENT_DIRECTORY_DIRECTORY_SECTION_H_
#define VELTO_CLIENT_DIRECTORY_DIRECTORY_SECTION_H_

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// The order of a section's rows.
enum class DirectorySort { recent, az, manual };

template <>
struct RawValues<DirectorySort> {
  using T = DirectorySort;
  static constexpr std::array values{RawCase{T::recent, "recent"}, RawCase{T::az, "az"},
                                     RawCase{T::manual, "manual"}};
};

// One section of the sidebar: a group the person made, the pinned rows or a built-in list.
class DirectorySectionKey {
 public:
  enum class Case { group, pinned, spaces, peopleAndAgents, people, agents };

  static DirectorySectionKey group(std::string id) { return {Case::group, std::move(id)}; }
  static DirectorySectionKey pinned() { return {Case::pinned, {}}; }
  static DirectorySectionKey spaces() { return {Case::spaces, {}}; }
  static DirectorySectionKey peopleAndAgents() { return {Case::peopleAndAgents, {}}; }
  static DirectorySectionKey people() { return {Case::people, {}}; }
  static DirectorySectionKey agents() { return {Case::agents, {}}; }

  // The built-in lists in their fixed order.
  static const std::array<DirectorySectionKey, 4>& lists();

  // The key a wire name gives: the five fixed names exactly, or "group:" and 1 to 40 ASCII
  // letters or digits. None for anything else.
  [[nodiscard]] static std::optional<DirectorySectionKey> fromWire(std::string_view wire);

  [[nodiscard]] Case kind() const { return case_; }
  // "pinned", "spaces", "people_and_agents", "people", "agents" or "group:" and the id.
  [[nodiscard]] std::string wire() const;
  [[nodiscard]] bool isList() const;
  [[nodiscard]] std::optional<std::string> groupID() const;

  friend bool operator==(const DirectorySectionKey&, const DirectorySectionKey&) = default;

 private:
  DirectorySectionKey(Case c, std::string id) : case_(c), id_(std::move(id)) {}
  Case case_;
  std::string id_;
};

// The stored arrangement of one built-in list. The default is a list of no stored state.
struct DirectoryListState {
  DirectorySectionKey list = DirectorySectionKey::spaces();
  DirectorySort sort = DirectorySort::recent;
  std::vector<std::string> positioned;
  std::map<std::string, std::string> orderVersions;

  // Reports "a built-in list", "each placed key once, a row key" and "versions by row key,
  // in their digits" when broken; the state is made as given.
  DirectoryListState(DirectorySectionKey list, DirectorySort sort,
                     std::vector<std::string> positioned,
                     std::map<std::string, std::string> orderVersions);
  // The state of a list that a layout does not hold.
  [[nodiscard]] static DirectoryListState defaultFor(DirectorySectionKey list);

  friend bool operator==(const DirectoryListState&, const DirectoryListState&) = default;
};

// One arranged section in display order.
struct DirectorySection {
  DirectorySectionKey key;
  std::optional<std::string> name;
  std::optional<DirectorySort> sort;
  std::vector<std::string> rows;
  std::int64_t unplaced = 0;
  bool leadsWithVelto = false;

  // Reports "each row once" and "unplaced rows among its rows" when broken.
  DirectorySection(DirectorySectionKey key, std::optional<std::string> name,
                   std::optional<DirectorySort> sort, std::vector<std::string> rows,
                   std::int64_t unplaced, bool leadsWithVelto);

  [[nodiscard]] std::string id() const { return key.wire(); }

  // One section as the directory answer sends it; none when it is not an object or names
  // no known section. Never throws.
  [[nodiscard]] static std::optional<DirectorySection> read(JSONValueRef value);

  friend bool operator==(const DirectorySection&, const DirectorySection&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_DIRECTORY_DIRECTORY_SECTION_H_
