/*
 * Turns JSON values into bounded strings, site paths and instants, giving none when a value has
 * the wrong type or breaks a rule.
 */
#include "client/waiting/internal/waiting_json.h"

#include "client/conversations/velto_time.h"
#include "client/core/id_checks.h"
#include "client/core/site_path.h"
#include "client/core/text.h"

namespace velto::waiting_internal {

bool hasCharacters(std::string_view text, std::size_t min, std::size_t max) {
  return text::hasCharacterCount(text, min, max);
}

std::optional<std::string> textOf(JSONValueRef value, std::size_t max) {
  const auto given = value.string();
  if (!given) return std::nullopt;
  // The bound applies after trimming: with a `max` of 3, "  abc " gives "abc", while a text of
  // blanks only becomes empty and gives none.
  const std::string_view trimmed = text::trimmed(*given);
  if (!hasCharacters(trimmed, 1, max)) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> sitePath(JSONValueRef value) {
  const auto given = value.string();
  if (!given || !isSitePath(*given)) return std::nullopt;
  if (!hasCharacters(*given, 1, kMaxSitePath) || containsSpaceOrControl(*given)) {
    return std::nullopt;
  }
  return std::string(*given);
}

std::optional<Date> instantOf(JSONValueRef value) {
  const auto given = value.string();
  if (!given) return std::nullopt;
  return VeltoTime::date(*given);
}

bool holdsWhiteSpace(std::string_view text) {
  // Walks decoded scalars, not bytes, so a character of several bytes is tested as one.
  for (const char32_t scalar : text::Scalars(text)) {
    if (text::isWhiteSpace(scalar) || text::isNewline(scalar)) return true;
  }
  return false;
}

}  // namespace velto::waiting_internal
