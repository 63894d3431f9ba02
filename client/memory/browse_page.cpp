#include "client/memory/browse_page.h"

#include "client/core/text.h"
#include "client/memory/internal/memory_reading.h"

namespace velto {

namespace {

using memory_internal::stringOf;

// The last non-empty piece of `path` split at "/", or none.
std::optional<std::string_view> lastPiece(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return std::nullopt;
  const auto slash = path.rfind('/');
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
  return BrowseEntry{stringOf(value["handle"]), stringOf(value["title"]), stringOf(value["path"]),
                     stringOf(value["sourceType"]), stringOf(value["at"])};
}

BrowsePage StoredCoding<BrowsePage>::decode(const JSONValue& value, StoredPath& path) {
  BrowsePage page;
  page.entries = memory_internal::requiredItems<BrowseEntry>(value, path, "entries");
  std::optional<std::string> cursor = stringOf(value["cursor"]);
  if (!cursor) cursor = stringOf(value["nextCursor"]);
  page.cursor = memory_internal::boundedContinuation(std::move(cursor), BrowsePage::cursorLimit);
  return page;
}

}  // namespace velto
