// The person's own arrangement of the sidebar as the server keeps it: DirectoryLayout with
// its groups (DirectoryGroup), the row the person can place (DirectoryPlaceable), versions
// and move tokens, the lenient readers of the directory answer and the small pure edits.
#ifndef VELTO_CLIENT_DIRECTORY_DIRECTORY_LAYOUT_H_
#define VELTO_CLIENT_DIRECTORY_DIRECTORY_LAYOUT_H_

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/directory/directory_row_key.h"
#include "client/directory/directory_section.h"

namespace velto {

// One group of the person. A broken rule is reported and the group made as given.
struct DirectoryGroup {
  std::string groupID;
  std::string name;
  std::vector<std::string> rows;
  std::optional<std::string> version;
  DirectorySort sort = DirectorySort::recent;
  std::vector<std::string> positioned;
  std::map<std::string, std::string> orderVersions;

  DirectoryGroup(std::string groupID, std::string name, std::vector<std::string> rows,
                 std::optional<std::string> version, DirectorySort sort,
                 std::vector<std::string> positioned,
                 std::map<std::string, std::string> orderVersions);

  [[nodiscard]] const std::string& id() const& { return groupID; }
  const std::string& id() const&& = delete;  // would dangle
  // The group with exactly `rows`; positioned keys and order versions cut to them.
  [[nodiscard]] DirectoryGroup holding(std::vector<std::string> rows) const;
  // The group under a new name of 1 to 40 characters.
  [[nodiscard]] DirectoryGroup named(std::string name) const;

  // One group read from a layout answer; row keys already in `taken` are skipped and the
  // kept ones added to it. None without an id of at most 40 characters or without a name.
  [[nodiscard]] static std::optional<DirectoryGroup> read(JSONValueRef value,
                                                          std::set<std::string>& taken);

  friend bool operator==(const DirectoryGroup&, const DirectoryGroup&) = default;
};

// The person's arrangement. Its lists always hold the four built-in lists in their order.
class DirectoryLayout {
 public:
  std::vector<std::string> pinned;
  std::vector<DirectoryGroup> groups;
  std::map<std::string, std::string> versions;
  std::vector<DirectoryListState> lists;
  bool agentsApart = false;
  bool orgsApart = false;

  // The empty layout: nothing placed, the four default lists, both switches off.
  DirectoryLayout();
  DirectoryLayout(std::vector<std::string> pinned, std::vector<DirectoryGroup> groups,
                  std::map<std::string, std::string> versions,
                  std::vector<DirectoryListState> lists, bool agentsApart, bool orgsApart);

  // The layout a directory or layout answer holds; never fails.
  [[nodiscard]] static DirectoryLayout read(JSONValueRef value);

  // "0" or 1 to 19 digits without a leading zero.
  [[nodiscard]] static bool isVersion(std::string_view text);
  // Two parts of 1 to 20 digits or "-", joined by ":".
  [[nodiscard]] static bool isToken(std::string_view text);
  // The version before the ":" of a move token; none for "-", for a part that is not a
  // version and for a text that is not a token.
  [[nodiscard]] static std::optional<std::string> placePart(std::string_view token);

  // The keys pinned or in any group.
  [[nodiscard]] std::set<std::string> placed() const;
  // The first group whose rows hold `key`.
  [[nodiscard]] std::optional<DirectoryGroup> groupOf(std::string_view key) const;

  [[nodiscard]] DirectoryLayout with(std::vector<std::string> pinned,
                                     std::vector<DirectoryGroup> groups) const;
  // Pinned keys and every group's rows cut to the keys that pass `test`; all else kept.
  [[nodiscard]] DirectoryLayout keeping(const std::function<bool(std::string_view)>& test) const;

  friend bool operator==(const DirectoryLayout&, const DirectoryLayout&) = default;
};

// A row the person can pin, group or move.
struct DirectoryPlaceable {
  std::string rowKey;
  DirectoryRowKey::Kind kind = DirectoryRowKey::Kind::space;
  std::string title;
  std::optional<std::string> conversationID;
  bool muted = false;
  bool hidden = false;
  bool unread = false;
  bool pinned = false;
  std::optional<std::string> groupID;
  std::optional<Date> at;
  std::optional<DirectorySectionKey> home;

  DirectoryPlaceable(std::string rowKey, DirectoryRowKey::Kind kind, std::string title,
                     std::optional<std::string> conversationID, bool muted, bool hidden,
                     bool unread, bool pinned, std::optional<std::string> groupID,
                     std::optional<Date> at, std::optional<DirectorySectionKey> home);

  [[nodiscard]] const std::string& id() const& { return rowKey; }
  const std::string& id() const&& = delete;  // would dangle

  // One row of the directory answer's "rows"; none without a placeable "rowKey".
  [[nodiscard]] static std::optional<DirectoryPlaceable> read(JSONValueRef value);

  friend bool operator==(const DirectoryPlaceable&, const DirectoryPlaceable&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_DIRECTORY_DIRECTORY_LAYOUT_H_
