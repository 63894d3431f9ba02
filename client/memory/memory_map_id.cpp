#include "client/memory/memory_map_id.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "client/core/id_checks.h"
#include "client/world/world_id.h"

namespace velto {

namespace {

// Every rule below admits ASCII characters only, so where a text can pass its bytes are its
// characters, and bounds are compared on bytes.

// 36 characters of 0-9, a-f and "-", wherever the hyphens stand.
bool lowerUUIDText(std::string_view text) { return WorldID::uuidShaped(text); }

// A lower-case UUID text that is also a UUID in the 8-4-4-4-12 form.
bool canonicalLowerUUID(std::string_view text) {
  return lowerUUIDText(text) && isUUIDString(text);
}

// 1 to `max` characters, each one `allowed` admits.
template <typename Allowed>
bool runOf(std::string_view text, std::size_t max, Allowed allowed) {
  return !text.empty() && text.size() <= max && std::all_of(text.begin(), text.end(), allowed);
}

bool letterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// `text` without `prefix` when it starts with it.
bool strip(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

bool lane(std::string_view rest) {
  const std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos) return false;
  const std::string_view who = rest.substr(bar + 1);
  return runOf(rest.substr(0, bar), 220,
               [](char c) { return letterOrDigit(c) || c == ':' || c == '-'; }) &&
         (who == "you" || who == "agents");
}

bool ids(std::string_view rest) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t comma = rest.find(',', start);
    pieces.push_back(rest.substr(start, comma - start));
    if (pieces.size() > 14 || comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (pieces.size() > 14 || !std::all_of(pieces.begin(), pieces.end(), &canonicalLowerUUID)) {
    return false;
  }
  std::sort(pieces.begin(), pieces.end());
  return std::adjacent_find(pieces.begin(), pieces.end()) == pieces.end();
}

}  // namespace

bool MemoryMapID::place(std::string_view text) {
  if (text == "own") return true;
  if (strip(text, "space:")) return WorldID::ulid(text);
  if (strip(text, "discussion:") || strip(text, "shared-project:")) return lowerUUIDText(text);
  if (strip(text, "project:")) {
    return runOf(text, 200,
                 [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
  }
  return false;
}

bool MemoryMapID::selection(std::string_view text) {
  if (text.size() > 260) return false;
  if (text == "self" || text == "list") return true;
  if (strip(text, "place:")) return place(text);
  if (strip(text, "line:") || strip(text, "decision:") || strip(text, "agent:")) {
    return lowerUUIDText(text);
  }
  if (strip(text, "correction:")) {
    return runOf(text, 120, [](char c) {
      return letterOrDigit(c) || std::string_view("/._:-").find(c) != std::string_view::npos;
    });
  }
  if (strip(text, "lane:")) return lane(text);
  return false;
}

bool MemoryMapID::decisionScope(std::string_view text) {
  const std::size_t size = text.size();
  if (strip(text, "place:")) return size <= 216 && place(text);
  if (strip(text, "agent:")) return lowerUUIDText(text);
  if (strip(text, "ids:")) return size <= 521 && ids(text);
  return false;
}

}  // namespace velto
