// The forms of the short texts that name projects, the heads a person saw of a project, and
// Core's project suggestions, and the control-scalar test of a line's words. Each rule is a
// pure test: it never trims, changes case or throws.
//
// Not the rule of a collaborator suggestion's key: CollaboratorSuggestion::valid holds it.
#ifndef VELTO_CLIENT_PROJECTS_PROJECT_KEYS_H_
#define VELTO_CLIENT_PROJECTS_PROJECT_KEYS_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace velto {

// The key of a project.
struct ProjectKey {
  // The most UTF-8 bytes of a key.
  static constexpr std::size_t longest = 100;
  // Whether `text` has 1 to 100 bytes, each an ASCII letter, digit, "_" or "-".
  [[nodiscard]] static bool valid(std::string_view text);
};

// The heads of a project a person saw before changing it.
struct ProjectHeads {
  // The most heads a list may name.
  static constexpr std::size_t most = 50;
  // Whether the list has at most 50 elements (none is valid), each a UUID in any letter case,
  // no two the same once lower-cased.
  [[nodiscard]] static bool valid(std::span<const std::string> heads);
};

// The key of a project suggestion.
struct SuggestionKey {
  // Whether `text` is exactly 34 bytes: "g", "r" or "f", then "-", then 32 digits of 0-9 and
  // a-f (an upper-case digit fails).
  [[nodiscard]] static bool valid(std::string_view text);
};

// Whether `text` holds a Unicode scalar below U+0020 or equal to U+007F (tabs and line breaks
// among them). False for the empty text.
[[nodiscard]] bool containsControlScalar(std::string_view text);

namespace projects_internal {
// Whether `text` is `prefix` followed by exactly 32 digits of 0-9 and a-f.
[[nodiscard]] bool isPrefixedHex32(std::string_view text, std::string_view prefix);
}  // namespace projects_internal

}  // namespace velto

#endif  // VELTO_CLIENT_PROJECTS_PROJECT_KEYS_H_
