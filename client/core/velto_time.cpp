#include "client/core/velto_time.h"

#include <array>

#include "client/core/date_time_text.h"
#include "client/core/text.h"

namespace velto {
namespace {

bool isDigitByte(char c) { return c >= '0' && c <= '9'; }

bool isSpaceOrTab(char32_t scalar) { return scalar == '\t' || text::isSpaceSeparator(scalar); }

// The fallback readers: RFC 3339 date-times with any number of fraction digits (at least
// one), or none; "t" and "z" allowed as RFC 3339 permits; offsets only with ":".
constexpr date_time_text::DateTimeForm kFallbackWithFraction{
    .minFractionDigits = 1,
    .maxFractionDigits = static_cast<std::size_t>(-1),
    .lowerCaseT = true,
    .lowerCaseZ = true,
    .offsetWithoutColon = false,
};
constexpr date_time_text::DateTimeForm kFallbackWhole{
    .minFractionDigits = 0,
    .maxFractionDigits = 0,
    .lowerCaseT = true,
    .lowerCaseZ = true,
    .offsetWithoutColon = false,
};

// Cuts or pads the run of numbers after the first "." (when it is not the first
// character) to exactly three characters: ".5" -> ".500", ".123456" -> ".123",
// "." -> ".000". Works on characters as a person sees them; a character counts as a
// number when its first scalar has a Unicode numeric type.
std::string normalisedFraction(std::string_view text) {
  if (text::isASCII(text)) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(text);
    std::size_t end = dot + 1;
    while (end < text.size() && isDigitByte(text[end])) ++end;
    const std::size_t run = end - dot - 1;
    std::string out;
    out.reserve(text.size() + 3);
    out.append(text.substr(0, dot + 1));
    out.append(text.substr(dot + 1, run < 3 ? run : 3));
    if (run < 3) out.append(3 - run, '0');
    out.append(text.substr(end));
    return out;
  }

  // Characters one by one: find the first "." character, then the run after it.
  std::size_t offset = 0;
  std::size_t index = 0;
  std::size_t dotEnd = std::string_view::npos;
  while (offset < text.size()) {
    const std::size_t length = text::prefixCharacters(text.substr(offset), 1).size();
    if (text.substr(offset, length) == ".") {
      if (index == 0) return std::string(text);
      dotEnd = offset + length;
      break;
    }
    offset += length;
    ++index;
  }
  if (dotEnd == std::string_view::npos) return std::string(text);

  std::array<std::string_view, 3> kept;
  std::size_t keptCount = 0;
  std::size_t runEnd = dotEnd;
  while (runEnd < text.size()) {
    const std::string_view character = text::prefixCharacters(text.substr(runEnd), 1);
    if (!text::hasNumericType(text::decodeScalar(character, 0).scalar)) break;
    if (keptCount < kept.size()) kept[keptCount++] = character;
    runEnd += character.size();
  }
  std::string out(text.substr(0, dotEnd));
  for (std::size_t i = 0; i < keptCount; ++i) out.append(kept[i]);
  out.append(3 - keptCount, '0');
  out.append(text.substr(runEnd));
  return out;
}

// Texts of the length of the form the server writes, "2024-05-01T10:15:30.123Z", with its
// "." and "Z" in place. iso() reads such a text as it stands: there is nothing to trim, and
// its fraction is already three digits whenever any reader could take it. The strict
// reading and the RFC 3339 fallback then agree on it: both fix every place before the ".",
// and only the fallback takes a "t", which iso() too takes through the fallback.
bool isServerForm(std::string_view text) {
  return text.size() == 24 && text[19] == '.' && text[23] == 'Z';
}

std::optional<Date> serverForm(std::string_view text) {
  return date_time_text::readDateTime(text, kFallbackWithFraction);
}

}  // namespace

std::string ISO8601FormatStyle::format(Date date) const {
  return date_time_text::writeDateTime(date, fractionalSeconds_);
}

std::optional<Date> ISO8601FormatStyle::parse(std::string_view text) const {
  const std::size_t fraction = fractionalSeconds_ ? 3 : 0;
  const date_time_text::DateTimeForm form{
      .minFractionDigits = fraction,
      .maxFractionDigits = fraction,
      .lowerCaseT = false,
      .lowerCaseZ = true,
      .offsetWithoutColon = true,
  };
  return date_time_text::readDateTime(text, form);
}

std::optional<Date> VeltoTime::date(std::string_view text) {
  if (isServerForm(text)) return serverForm(text);
  const std::string_view inner = text::trimmedWhere(text, &isSpaceOrTab);
  const std::size_t characters = text::characterCount(inner);
  if (characters < 10 || characters > 64) return std::nullopt;
  return iso(inner);
}

std::optional<Date> VeltoTime::iso(std::string_view text) {
  if (isServerForm(text)) return serverForm(text);
  const std::string normal = normalisedFraction(text);
  if (strictShape(normal)) {
    // Three fraction digits at most, so the result is already whole milliseconds.
    if (auto date = fractionalStyle.parse(normal)) return date;
    return wholeStyle.parse(normal);
  }
  if (auto date = date_time_text::readDateTime(normal, kFallbackWithFraction)) return date;
  return date_time_text::readDateTime(normal, kFallbackWhole);
}

bool VeltoTime::strictShape(std::string_view text) {
  if (text.size() <= 19) return false;
  for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!isDigitByte(text[i])) return false;
  }
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T') return false;
  const auto hour = digitValue(text, 11, 2);
  const auto minute = digitValue(text, 14, 2);
  const auto second = digitValue(text, 17, 2);
  if (!hour || *hour > 23 || text[13] != ':' || !minute || *minute > 59 || text[16] != ':' ||
      !second || *second > 59) {
    return false;
  }

  std::size_t zone = 19;
  if (text[19] == '.') {
    if (!digitValue(text, 20, 3)) return false;
    zone = 23;
  }
  if (zone >= text.size()) return false;
  const std::size_t after = text.size() - zone;
  if (after == 1) return text[zone] == 'Z' || text[zone] == 'z';
  if (text[zone] != '+' && text[zone] != '-') return false;

  std::optional<std::int64_t> offsetHours;
  std::optional<std::int64_t> offsetMinutes;
  if (after - 1 == 5 && text[zone + 3] == ':') {
    offsetHours = digitValue(text, zone + 1, 2);
    offsetMinutes = digitValue(text, zone + 4, 2);
  } else if (after - 1 == 4) {
    offsetHours = digitValue(text, zone + 1, 2);
    offsetMinutes = digitValue(text, zone + 3, 2);
  } else {
    return false;
  }
  return offsetHours && *offsetHours <= 14 && offsetMinutes && *offsetMinutes <= 59;
}

std::optional<std::int64_t> VeltoTime::digitValue(std::string_view bytes, std::size_t position,
                                                  std::size_t count) {
  if (position > bytes.size() || count > bytes.size() - position || count > 18) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (std::size_t i = position; i < position + count; ++i) {
    if (!isDigitByte(bytes[i])) return std::nullopt;
    value = value * 10 + (bytes[i] - '0');
  }
  return value;
}

}  // namespace velto
