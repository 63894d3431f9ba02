/*
 * Judges ids by their form alone, with no lookup, so an id that passes may still name nothing. For
 * a drill-down level the prefix picks the rule, and the rest of the text must satisfy it
 * completely.
 */
#include "client/world/working_id.h"

#include <cstddef>

#include "client/core/id_checks.h"
#include "client/world/world_id.h"

namespace velto {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

bool dateShaped(std::string_view text) {
  if (text.size() != 10) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((i == 4 || i == 7) ? text[i] != '-' : !digit(text[i])) return false;
  }
  return true;
}

bool bandReference(std::string_view rest) {
  const std::size_t first = rest.find('/');
  if (first == std::string_view::npos) return WorldID::uuidShaped(rest);
  const std::size_t second = rest.find('/', first + 1);
  if (second == std::string_view::npos) return false;
  // Takes everything after the second "/", so a further piece fails: "velto/x" is none of the
  // three kinds.
  const std::string_view kind = rest.substr(second + 1);
  return WorldID::uuidShaped(rest.substr(0, first)) &&
         WorldID::uuidShaped(rest.substr(first + 1, second - first - 1)) &&
         (kind == "velto" || kind == "session" || kind == "agent");
}

}  // namespace

bool WorkingID::space(std::string_view text) { return WorldID::ulid(text); }

bool WorkingID::item(std::string_view text) {
  if (text.starts_with("context:")) text.remove_prefix(8);
  // Both checks are needed: the shape test refuses upper-case digits but would accept 36 dashes,
  // and isUUIDString requires the 8-4-4-4-12 groups.
  return WorldID::uuidShaped(text) && isUUIDString(text);
}

bool WorkingID::zoom(std::string_view text) {
  if (text.size() > 120) return false;
  if (text.starts_with("day:")) return dateShaped(text.substr(4));
  if (text.starts_with("space:")) return WorldID::ulid(text.substr(6));
  if (text.starts_with("band:")) {
    const std::string_view rest = text.substr(5);
    return WorldID::ulid(rest) || bandReference(rest);
  }
  return false;
}

}  // namespace velto
