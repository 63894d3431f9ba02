/*
 * Stateless tests of short texts and lists, with no order of calls between them. They work on
 * bytes, except the control test, which walks Unicode scalars. SuggestionKey picks out the kind
 * letter and leaves length and digits to isPrefixedHex32.
 */
#include "client/projects/project_keys.h"

#include <set>

#include "client/core/id_checks.h"
#include "client/core/text.h"

namespace velto {

bool ProjectKey::valid(std::string_view text) {
  return !text.empty() && text.size() <= longest && !containsNonIDCharacter(text);
}

bool ProjectHeads::valid(std::span<const std::string> heads) {
  if (heads.size() > most) return false;
  std::set<std::string> seen;
  for (const std::string& head : heads) {
    if (!isUUIDString(head)) return false;
    // The lower-cased copy goes into the set, so one UUID written in two letter cases counts as a
    // duplicate.
    if (!seen.insert(text::lowercased(head)).second) return false;
  }
  return true;
}

bool SuggestionKey::valid(std::string_view text) {
  if (text.size() < 2 || text[1] != '-') return false;
  const char kind = text.front();
  if (kind != 'g' && kind != 'r' && kind != 'f') return false;
  // The text's own first two bytes serve as the prefix, so what is left to decide is the length, 2
  // + 32 = 34, and the hex digits.
  return projects_internal::isPrefixedHex32(text, text.substr(0, 2));
}

bool containsControlScalar(std::string_view text) {
  for (char32_t scalar : text::Scalars(text)) {
    if (scalar < 32 || scalar == 127) return true;
  }
  return false;
}

namespace projects_internal {

bool isPrefixedHex32(std::string_view text, std::string_view prefix) {
  return text.size() == prefix.size() + 32 && text.substr(0, prefix.size()) == prefix &&
         !containsNonLowercaseHex(text.substr(prefix.size()));
}

}  // namespace projects_internal

}  // namespace velto
