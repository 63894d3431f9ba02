/*
 * Small readers that fetch a text or time by key from a JSON object. They part in how they treat a
 * text that is too long: the cutting ones shorten it, the bounded one gives none. Both build on
 * the same plain text read, so a text that does not read gives none before any length is looked
 * at.
 */
#include "client/access/internal/access_page_reading.h"

#include "client/conversations/velto_time.h"
#include "client/core/text.h"

namespace velto::access_page_reading {

std::optional<std::string> text(JSONValueRef json, std::string_view key) {
  return JSONValue::readText(json[key]);
}

std::string cut(std::string text, std::size_t count) {
  const std::string_view kept = ::velto::text::prefixCharacters(text, count);
  // The kept part is a prefix, so cutting to its byte size ends on a whole character: "héllo" cut
  // to 2 characters keeps 3 bytes in UTF-8.
  if (kept.size() != text.size()) text.resize(kept.size());
  return text;
}

std::optional<std::string> cutText(JSONValueRef json, std::string_view key, std::size_t count) {
  auto read = text(json, key);
  if (!read) return std::nullopt;
  return cut(std::move(*read), count);
}

std::string cutTextOrEmpty(JSONValueRef json, std::string_view key, std::size_t count) {
  return cutText(json, key, count).value_or(std::string());
}

bool hasAtMost(std::string_view text, std::size_t count) {
  // Each character holds at least one byte, so a short text needs no counting.
  return text.size() <= count || ::velto::text::characterCount(text) <= count;
}

std::optional<std::string> boundedText(JSONValueRef json, std::string_view key,
                                       std::size_t count) {
  auto read = text(json, key);
  if (!read || !hasAtMost(*read, count)) return std::nullopt;
  return read;
}

std::optional<Date> time(JSONValueRef json, std::string_view key) {
  const auto string = json[key].string();
  if (!string) return std::nullopt;
  return VeltoTime::date(*string);
}

}  // namespace velto::access_page_reading
