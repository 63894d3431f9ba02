/*
 * Reads the server's answer strictly for the label and link, where one bad value rejects the
 * whole, and leniently for the ceiling list.
 */
#include "client/caps/builtin_key_made.h"

#include "client/caps/cap_link.h"
#include "client/core/answer_reading.h"

namespace velto {

std::optional<BuiltinKeyMade> BuiltinKeyMade::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  const auto label = json["label"].string();
  const auto url = json["url"].string();
  if (!label || label->empty() || !url || url->empty() || !CapLink::opens(*url)) {
    return std::nullopt;
  }
  BuiltinKeyMade made{std::string(*label), std::string(*url), {}};
  for (const JSONValue& item : reading::items(json["pastCeiling"], maxPastCeilingRead)) {
    // Skipped entries still use up the 200 places, since the list is cut first.
    if (const auto text = item.string()) made.pastCeiling.emplace_back(*text);
  }
  return made;
}

}  // namespace velto
