// DirectoryArrangeRow, one directory row as the sidebar arrangement sees it, and
// DirectoryArrange, the pure functions that place rows in sections and order them.
#ifndef VELTO_CLIENT_DIRECTORY_DIRECTORY_ARRANGE_H_
#define VELTO_CLIENT_DIRECTORY_DIRECTORY_ARRANGE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <set>

#include "client/core/date.h"
#include "client/directory/directory_drop.h"
#include "client/directory/directory_layout_change.h"
#include "client/directory/directory_section.h"
#include "contract/raw_value.h"

namespace velto {

class DirectoryLayout;

// One row as the host passes it to the arrangement; the library never builds these itself.
struct DirectoryArrangeRow {
  enum class Kind { space, person, agent, guest };

  std::string key;
  Kind kind = Kind::space;
  std::string title;
  // The latest activity in whole milliseconds since the Unix epoch; none without a time.
  std::optional<std::int64_t> at;
  bool hidden = false;

  // Reports "a row keyed by its kind" when `key` is not the kind's word, ":" and at least
  // one character, at most 80 characters in all; the row is made as given.
  DirectoryArrangeRow(std::string key, Kind kind, std::string title,
                      std::optional<std::int64_t> at, bool hidden);

  // The date's milliseconds since the epoch, rounded toward negative infinity.
  [[nodiscard]] static std::optional<std::int64_t> instant(std::optional<Date> date);

  friend bool operator==(const DirectoryArrangeRow&, const DirectoryArrangeRow&) = default;
};

template <>
struct RawValues<DirectoryArrangeRow::Kind> {
  using T = DirectoryArrangeRow::Kind;
  static constexpr std::array values{RawCase{T::space, "space"}, RawCase{T::person, "person"},
                                     RawCase{T::agent, "agent"}, RawCase{T::guest, "guest"}};
};

// Static functions only. Pure and thread-safe; violated rules are reported and the computed
// result is returned all the same.
struct DirectoryArrange {
  DirectoryArrange() = delete;

  // The most keys one stored order holds.
  static constexpr std::size_t maxOrder = 2000;

  // Whether a row may be placed in the stored order of `section`.
  [[nodiscard]] static bool fits(const DirectorySectionKey& section, std::string_view key);
  // The built-in list a row of `kind` lives in when neither pinned nor grouped.
  [[nodiscard]] static DirectorySectionKey homeOf(DirectoryArrangeRow::Kind kind,
                                                  bool agentsApart);
  // The same for a space, person or agent key; none for any other key.
  [[nodiscard]] static std::optional<DirectorySectionKey> homeOfKey(std::string_view key,
                                                                    bool agentsApart);
  // The folded title the A to Z order compares: one leading "@" dropped, each scalar
  // lower-cased alone, decomposed, nonspacing marks removed, white space trimmed at the ends.
  [[nodiscard]] static std::string sortKey(std::string_view title);

  struct Ordered {
    std::vector<std::string> rows;
    std::int64_t unplaced = 0;
    friend bool operator==(const Ordered&, const Ordered&) = default;
  };
  // The rows of one section in the order of `sort`; for `manual`, the rows without a place in
  // `positioned` lead in recent order and `unplaced` counts them.
  [[nodiscard]] static Ordered ordered(const std::vector<DirectoryArrangeRow>& rows,
                                       DirectorySort sort,
                                       const std::vector<std::string>& positioned);
  // The layout cut to the rows that are drawn (not hidden); every group stays.
  [[nodiscard]] static DirectoryLayout filteredTo(const std::vector<DirectoryArrangeRow>& rows,
                                                  const DirectoryLayout& layout);
  // The sections the sidebar draws, top to bottom: pinned, the person's groups, then the
  // built-in lists (spaces and people with agents, or spaces, people and agents apart).
  [[nodiscard]] static std::vector<DirectorySection> arranged(
      const std::vector<DirectoryArrangeRow>& rows, const DirectoryLayout& layout);

  // A test on a row key.
  using KeyTest = std::function<bool(std::string_view)>;

  // `order` with `key` taken out and put right before the first of `before`, then of
  // `next`, that is another key still in the order; at the end when none is.
  [[nodiscard]] static std::vector<std::string> moved(const std::vector<std::string>& order,
                                                      std::string_view key,
                                                      const std::optional<std::string>& before,
                                                      const std::vector<std::string>& next);
  // The stored order that keeps a section looking as `shown`: its keys in shown order, each
  // once, without `moving` and without the keys `placeable` refuses.
  [[nodiscard]] static std::vector<std::string> frozen(const std::vector<std::string>& shown,
                                                       const std::optional<std::string>& moving,
                                                       const KeyTest& placeable);

  struct Landed {
    // The new stored order.
    std::vector<std::string> order;
    // The keys that were not in the stored order and now are, in their new order.
    std::vector<std::string> placed;
    // The key the row now stands right before; none when it is last.
    std::optional<std::string> landing;
    friend bool operator==(const Landed&, const Landed&) = default;
  };
  // The stored order after `key` is dropped before `before` (last when none) in a section
  // stored as `stored` and drawn as `shown`; every member but `before` is required. Dropped
  // in front of a row not yet in the stored order, every unplaced row shown before the first
  // placed one is fixed at the head, in shown order; `inSection` tells which keys may enter
  // the stored order.
  [[nodiscard]] static Landed landed(const DirectoryDrop& drop);
  // The move token of `rowKey` into `target`: the row's version in the layout and its order
  // version in the target ("-" for either that the layout lacks), joined by ":".
  [[nodiscard]] static std::string token(const DirectoryLayout& layout, std::string_view rowKey,
                                         const DirectorySectionKey& target);

  // `layout` with one edit applied; `held` is every row the person can open. An edit aimed
  // at a section that does not exist changes nothing more (a move keeps taking the row out
  // of the pinned section and its groups). Always holds the four built-in lists in order.
  [[nodiscard]] static DirectoryLayout applying(const DirectoryLayout& layout,
                                                const DirectoryLayoutChange& change,
                                                const std::set<std::string>& held);
  // The same with the keys of `rows` (hidden ones included) as `held`.
  [[nodiscard]] static DirectoryLayout applying(const DirectoryLayout& layout,
                                                const DirectoryLayoutChange& change,
                                                const std::vector<DirectoryArrangeRow>& rows);
};

}  // namespace velto

#endif  // VELTO_CLIENT_DIRECTORY_DIRECTORY_ARRANGE_H_
