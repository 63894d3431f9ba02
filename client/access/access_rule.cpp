/*
 * Checks rule ids and reads one standing rule from JSON. The id, the plain wording and the
 * person's own words are required, and a failure in any gives no rule; the remaining members fall
 * back to none, empty, zero or false.
 */
#include "client/access/access_rule.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"

namespace velto {

namespace {

constexpr std::size_t kLongestPlain = 400;
constexpr std::size_t kLongestWords = 2000;
constexpr std::size_t kLongestMadeBy = 80;
constexpr std::size_t kLongestCovers = 1000;

}  // namespace

bool AccessRule::isID(std::string_view id) {
  // Every allowed character is one ASCII byte, so the bytes are the characters.
  return id.size() == idLength && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
         });
}

std::optional<AccessRule> AccessRule::read(JSONValueRef json) {
  auto id = JSONValue::readText(json["id"]);
  // Nothing is converted to fit: an id with a lower-case letter is refused.
  if (!id || !isID(*id)) return std::nullopt;
  auto plain = reading::displayText(json["plain"], kLongestPlain);
  if (!plain) return std::nullopt;
  auto words = reading::displayText(json["words"], kLongestWords);
  if (!words) return std::nullopt;
  // The values follow the member order of the struct; neighbouring texts share a type, so swapping
  // two would still compile.
  return AccessRule{std::move(*id),
                    std::move(*plain),
                    std::move(*words),
                    reading::time(json["saidAt"]),
                    reading::cutDisplayText(json["madeBy"], kLongestMadeBy).value_or(""),
                    reading::cutDisplayText(json["coversWords"], kLongestCovers).value_or(""),
                    reading::count(json["uses"]),
                    reading::flag(json["paused"])};
}

}  // namespace velto
