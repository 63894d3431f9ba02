#include "client/access/access_rule.h"

#include <algorithm>
#include <utility>

#include "client/access/internal/access_page_reading.h"

namespace velto {

namespace {

namespace reading = access_page_reading;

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
  auto id = reading::text(json, "id");
  if (!id || !isID(*id)) return std::nullopt;
  auto plain = reading::boundedText(json, "plain", kLongestPlain);
  if (!plain) return std::nullopt;
  auto words = reading::boundedText(json, "words", kLongestWords);
  if (!words) return std::nullopt;
  return AccessRule{std::move(*id),
                    std::move(*plain),
                    std::move(*words),
                    reading::time(json, "saidAt"),
                    reading::cutTextOrEmpty(json, "madeBy", kLongestMadeBy),
                    reading::cutTextOrEmpty(json, "coversWords", kLongestCovers),
                    std::max<std::int64_t>(json["uses"].intValue().value_or(0), 0),
                    reading::flag(json, "paused")};
}

}  // namespace velto
