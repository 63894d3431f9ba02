// The readers the home surfaces share.
#include "client/home/home_reading.h"

namespace velto::home_reading {

// Reads entries whose member names vary: firstString takes the first key that holds a string, and
// firstFilledString narrows its result.
std::optional<std::string> firstString(JSONValueRef json,
                                       std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) {
    if (const auto text = json[key].string()) return std::string(*text);
  }
  return std::nullopt;
}

std::optional<std::string> firstFilledString(JSONValueRef json,
                                             std::initializer_list<std::string_view> keys) {
  auto text = firstString(json, keys);
  // An empty string ends the search: for keys "a" and "b", {"a": "", "b": "x"} gives none.
  if (text && text->empty()) return std::nullopt;
  return text;
}

bool revoked(JSONValueRef json) {
  if (json.object() == nullptr) return false;
  // A missing member compares unequal, so it never counts as a mark.
  return json["revokedAt"].string().has_value() || json["revoked"].boolValue() == true ||
         json["status"].string() == "revoked";
}

std::string handle(std::string_view slug) {
  return slug.starts_with('@') ? std::string(slug) : "@" + std::string(slug);
}

}  // namespace velto::home_reading
