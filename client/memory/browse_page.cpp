/*
 * Reads a page of a source's originals and picks the name a list shows for each. Entry fields are
 * read loosely, so an unfit one is left empty, while an entry that is no object fails the page.
 */
#include "client/memory/browse_page.h"

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/memory/internal/memory_reading.h"

namespace velto {

namespace {

// The last non-empty piece of `path` split at "/", or none.
std::optional<std::string_view> lastPiece(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // A path of slashes alone, such as "///", ends up empty, and name() moves on to the handle.
  if (path.empty()) return std::nullopt;
  const auto slash = path.rfind('/');
  // "notes/may/" has lost its last slash by now and gives "may"; a path without a slash is
  // returned whole.
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string BrowseEntry::name() const {
  if (title && !text::trimmed(*title).empty()) return *title;
  if (path) {
    if (const auto piece = lastPiece(*path)) return std::string(*piece);
  }
  if (handle) return *handle;
  return std::string(unnamed);
}

BrowseEntry StoredCoding<BrowseEntry>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  return BrowseEntry{reading::string(value["handle"]), reading::string(value["title"]),
                     reading::string(value["path"]), reading::string(value["sourceType"]),
                     reading::string(value["at"])};
}

BrowsePage StoredCoding<BrowsePage>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  BrowsePage page;
  page.entries = keys.list<BrowseEntry>("entries", memory_internal::listBound);
  std::optional<std::string> cursor = reading::string(value["cursor"]);
  // Tried only when "cursor" is no string. An empty or overlong "cursor" still wins here and is
  // then dropped by the bound.
  if (!cursor) cursor = reading::string(value["nextCursor"]);
  page.cursor = memory_internal::boundedContinuation(std::move(cursor), BrowsePage::cursorLimit);
  return page;
}

}  // namespace velto
