// MemoryMapID: the grammar of the texts that name things on the memory map: places (where
// on the map), selections (what the page may draw as selected) and decision scopes (which
// decisions the page asks to see). Every such text that crosses the page bridge or goes to
// the map's tool is checked here first.
//
// Not for making or normalising ids: the checks accept or refuse a text as it stands.
#ifndef VELTO_CLIENT_MEMORY_MEMORY_MAP_ID_H_
#define VELTO_CLIENT_MEMORY_MEMORY_MAP_ID_H_

#include <string_view>

namespace velto {

// The checks. Prefixes and rests are compared exactly: no trimming, no case folding. Every
// character a rule allows is one ASCII character, so a character outside ASCII (or a CR LF
// pair) never matches. Pure, total and thread-safe.
struct MemoryMapID {
  // "own"; "space:" and a ULID; "discussion:" or "shared-project:" and a lower-case UUID text
  // (36 of 0-9, a-f and "-", hyphens anywhere); "project:" and 1 to 200 of a-z, 0-9 and "-".
  //   place("own") && !place("own:") && !place("place:own")
  [[nodiscard]] static bool place(std::string_view text);

  // At most 260 characters, and one of: "self"; "list"; "place:" and a place; "line:",
  // "decision:" or "agent:" and a lower-case UUID text; "correction:" and 1 to 120 of ASCII
  // letters, digits and "/._:-"; "lane:", a key of 1 to 220 ASCII letters, digits, ":" and
  // "-", a "|", and exactly "you" or "agents".
  //   selection("lane:team-a|you") && !selection("lane:a|you|x")
  [[nodiscard]] static bool selection(std::string_view text);

  // One of: "place:" and a place, at most 216 characters in all; "agent:" and a lower-case
  // UUID text; "ids:" and 1 to 14 different canonical lower-case UUIDs joined by ",", at
  // most 521 UTF-8 bytes in all (an empty piece fails).
  [[nodiscard]] static bool decisionScope(std::string_view text);
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_MAP_ID_H_
