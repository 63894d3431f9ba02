// The answer of browsing one source's originals from the newest (velto_source_browse): the
// entries of one page, each with the name a list shows for it, and where the next page
// starts.
//
// Not the operation (MemoryAPI::browse) nor a search over the originals (originals_page.h).
#ifndef VELTO_CLIENT_MEMORY_BROWSE_PAGE_H_
#define VELTO_CLIENT_MEMORY_BROWSE_PAGE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One original of a source. A value compared member by member; every field is the string
// of its own key, or none.
struct BrowseEntry {
  // The name of an entry with nothing better to show.
  static constexpr std::string_view unnamed = "An original";

  std::optional<std::string> handle;
  std::optional<std::string> title;
  std::optional<std::string> path;
  std::optional<std::string> sourceType;
  std::optional<std::string> at;

  // The title when it is not blank (untrimmed); else the last non-empty piece of the path
  // split at "/"; else the handle, even an empty one; else unnamed.
  [[nodiscard]] std::string name() const;

  friend bool operator==(const BrowseEntry&, const BrowseEntry&) = default;
};

// Reads an entry from a JSON object (another kind fails the answer); each key kept when a
// string. Never encoded.
template <>
struct StoredCoding<BrowseEntry> {
  static BrowseEntry decode(const JSONValue& value, StoredPath& path);
};

// A page of a source's originals. A value compared member by member.
struct BrowsePage {
  // The longest cursor kept: the longest a browse accepts.
  static constexpr std::size_t cursorLimit = 1000;

  std::vector<BrowseEntry> entries;
  // Where the next page starts: pass it as the next browse's cursor.
  std::optional<std::string> cursor;

  friend bool operator==(const BrowsePage&, const BrowsePage&) = default;
};

// Reads a browse answer: "entries" must be a list of entries (first 1,000 read); the cursor
// is the string "cursor", else the string "nextCursor", kept only when it has 1 to
// cursorLimit characters. Never encoded.
template <>
struct StoredCoding<BrowsePage> {
  static BrowsePage decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_BROWSE_PAGE_H_
