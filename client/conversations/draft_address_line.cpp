/*
 * Flattens an address member by trying its kinds in order: absent, string, then array.
 */
#include "client/conversations/draft_address_line.h"

#include "client/core/answer_reading.h"

namespace velto {

std::optional<std::string> draftAddressLine(JSONValueRef value) {
  if (!value) return std::nullopt;
  if (const auto text = value.string()) return std::string(*text);
  std::string line;
  if (value.array() == nullptr) return line;
  // Marks the first string kept, not the first element: [7, "a", "b"] gives "a, b" with no leading
  // separator.
  bool first = true;
  for (const JSONValue& item : reading::items(value, maximumDraftAddresses)) {
    const auto text = item.string();
    if (!text) continue;
    if (!first) line += ", ";
    line += *text;
    first = false;
  }
  return line;
}

}  // namespace velto
