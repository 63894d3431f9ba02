/*
 * Turns one JSON value into a checked C++ value, or none where its rule fails, and keeps no state
 * between calls. The plain string readers take a view of the value's text, test it where it lies
 * and copy it only once it is accepted. The stricter readers stand on the looser ones: uuid calls
 * word, and word calls trimmedText. The display readers start from JSONValue::readText, which
 * hands them a string of their own to return or cut.
 */
#include "client/core/answer_reading.h"

#include <algorithm>

#include "client/core/id_checks.h"
#include "client/core/site_path.h"
#include "client/core/text.h"
#include "client/core/velto_time.h"

namespace velto::reading {

bool hasCharacters(std::string_view text, std::size_t min, std::size_t max) {
  if (max == kAnyLength) {
    // Characters never outnumber bytes, and one byte or more holds at least one character.
    if (min <= 1) return text.size() >= min;
    // The byte test refuses short texts without walking them. With min 2, "é" passes it at two
    // bytes in UTF-8, but counts as one character and is refused.
    return text.size() >= min && text::characterCount(text) >= min;
  }
  return text::hasCharacterCount(text, min, max);
}

bool holdsWhiteSpace(std::string_view text) {
  for (const char32_t scalar : text::Scalars(text)) {
    if (text::isWhiteSpace(scalar) || text::isNewline(scalar)) return true;
  }
  return false;
}

std::optional<std::string> string(JSONValueRef value) {
  if (const auto given = value.string()) return std::string(*given);
  return std::nullopt;
}

std::optional<std::string> stringOfLength(JSONValueRef value, std::size_t min, std::size_t max) {
  const auto given = value.string();
  if (!given || !hasCharacters(*given, min, max)) return std::nullopt;
  return std::string(*given);
}

std::optional<std::string> sentText(JSONValueRef value, std::size_t max) {
  const auto given = value.string();
  // Blankness is judged on the trimmed text but length on the text as sent: "  a " with max 3 is
  // not blank, yet its four characters are too many.
  if (!given || text::trimmed(*given).empty() || !hasCharacters(*given, 1, max)) {
    return std::nullopt;
  }
  return std::string(*given);
}

std::optional<std::string> trimmedText(JSONValueRef value, std::size_t max) {
  const auto given = value.string();
  if (!given) return std::nullopt;
  const std::string_view kept = text::trimmed(*given);
  if (!hasCharacters(kept, 1, max)) return std::nullopt;
  return std::string(kept);
}

std::optional<std::string> cutTrimmedText(JSONValueRef value, std::size_t max) {
  const auto given = value.string();
  if (!given) return std::nullopt;
  const std::string_view kept = text::trimmed(*given);
  if (kept.empty()) return std::nullopt;
  // The cut comes after the trim, so the result may end in white space: "ab cd" with max 3 gives
  // "ab ".
  return std::string(text::prefixCharacters(kept, max));
}

std::optional<std::string> word(JSONValueRef value, std::size_t max) {
  // The ends are already trimmed here, so white space found below lies inside the text.
  auto kept = trimmedText(value, max);
  if (!kept || holdsWhiteSpace(*kept)) return std::nullopt;
  return kept;
}

std::optional<std::string> uuid(JSONValueRef value) {
  const auto kept = word(value, 200);
  if (!kept) return std::nullopt;
  return lowercasedUUID(*kept);
}

std::optional<std::string> uuidAsSent(JSONValueRef value) {
  const auto given = value.string();
  return given ? uuidStringOrNil(*given) : std::nullopt;
}

std::optional<std::string> lowercasedUUIDAsSent(JSONValueRef value) {
  const auto given = value.string();
  return given ? lowercasedUUID(*given) : std::nullopt;
}

std::optional<std::string> displayText(JSONValueRef value, std::size_t max) {
  auto read = JSONValue::readText(value);
  if (!read || !hasCharacters(*read, 1, max)) return std::nullopt;
  return read;
}

std::optional<std::string> cutDisplayText(JSONValueRef value, std::size_t max) {
  auto read = JSONValue::readText(value);
  if (!read) return std::nullopt;
  return cut(std::move(*read), max);
}

std::vector<std::string> displayTexts(JSONValueRef value, std::int64_t max) {
  std::vector<std::string> texts;
  // The bound counts elements, not texts kept: with max 2, [null, "a", "b"] gives only "a".
  for (const JSONValue& element : JSONValue::readItems(value, max)) {
    if (auto read = JSONValue::readText(element)) texts.push_back(std::move(*read));
  }
  return texts;
}

std::string cut(std::string text, std::size_t max) {
  // The prefix's size in bytes is where the text is cut, so no character is split: "éa" with max 1
  // keeps both bytes of "é".
  const std::size_t kept = text::prefixCharacters(text, max).size();
  if (kept != text.size()) text.resize(kept);
  return text;
}

std::optional<std::int64_t> whole(JSONValueRef value) {
  const auto number = value.intValue();
  if (!number || *number < 0) return std::nullopt;
  return number;
}

std::int64_t countOrDigits(JSONValueRef value) {
  const auto number = JSONValue::readInt(value);
  return number && *number > 0 ? *number : 0;
}

std::optional<Date> time(JSONValueRef value) {
  const auto given = value.string();
  if (!given) return std::nullopt;
  return VeltoTime::date(*given);
}

std::optional<std::string> sitePath(JSONValueRef value, std::size_t max) {
  const auto given = value.string();
  // The tests stop at the first failure, so characters are counted only in a text that passed the
  // others.
  if (!given || !isSitePath(*given) || containsSpaceOrControl(*given) ||
      !hasCharacters(*given, 1, max)) {
    return std::nullopt;
  }
  return std::string(*given);
}

std::span<const JSONValue::Object::Member> members(JSONValueRef value, std::int64_t max) {
  const JSONValue::Object* object = value.object();
  // A negative bound must leave before the cast below: -1 would become the largest size_t, and the
  // whole object would be returned.
  if (object == nullptr || max <= 0) return {};
  const auto kept = std::min(object->size(), static_cast<std::size_t>(max));
  return {object->begin(), kept};
}

}  // namespace velto::reading
