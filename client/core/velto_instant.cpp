#include "client/core/velto_instant.h"

#include <cstddef>
#include <string>
#include <vector>

#include "client/core/date_time_text.h"
#include "client/core/text.h"

namespace velto {
namespace {

struct PlacedScalar {
  char32_t scalar;
  std::size_t offset;
  std::size_t length;
};

// `text` with every fraction of seconds removed: each "." and the decimal digits after it
// (at least one) that directly follow two digits, ":", two digits, ":", two digits. Runs
// left to right without overlap, the way a regular-expression replace of
// (\d{2}:\d{2}:\d{2})\.\d+ by its group would; digits of any script count.
std::string withoutFractions(std::string_view text) {
  std::vector<PlacedScalar> scalars;
  scalars.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const text::DecodedScalar decoded = text::decodeScalar(text, offset);
    scalars.push_back({decoded.scalar, offset, decoded.length});
    offset += decoded.length;
  }
  const auto digitAt = [&](std::size_t i) {
    return i < scalars.size() && text::isDecimalDigit(scalars[i].scalar);
  };
  const auto timeBefore = [&](std::size_t dot) {
    const std::size_t s = dot - 8;
    return digitAt(s) && digitAt(s + 1) && scalars[s + 2].scalar == ':' && digitAt(s + 3) &&
           digitAt(s + 4) && scalars[s + 5].scalar == ':' && digitAt(s + 6) && digitAt(s + 7);
  };

  std::string out;
  out.reserve(text.size());
  std::size_t searchFrom = 0;  // a match may not begin before the end of the last one
  std::size_t copiedUpTo = 0;  // bytes of `text` already in `out`
  for (std::size_t dot = 8; dot < scalars.size(); ++dot) {
    if (scalars[dot].scalar != '.' || dot - 8 < searchFrom || !digitAt(dot + 1) ||
        !timeBefore(dot)) {
      continue;
    }
    std::size_t end = dot + 1;
    while (digitAt(end)) ++end;
    out.append(text.substr(copiedUpTo, scalars[dot].offset - copiedUpTo));
    copiedUpTo = end < scalars.size() ? scalars[end].offset : text.size();
    searchFrom = end;
    dot = end - 1;
  }
  out.append(text.substr(copiedUpTo));
  return out;
}

}  // namespace

std::optional<Date> VeltoInstant::parse(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const std::size_t characters = text::characterCount(*text);
  if (characters < 10 || characters > 64) return std::nullopt;

  const std::string whole = withoutFractions(*text);
  // The internet date-time profile of RFC 3339, fraction already removed.
  constexpr date_time_text::DateTimeForm kInternetDateTime{
      .minFractionDigits = 0,
      .maxFractionDigits = 0,
      .lowerCaseT = true,
      .lowerCaseZ = true,
      .offsetWithoutColon = false,
  };
  if (auto date = date_time_text::readDateTime(whole, kInternetDateTime)) return date;
  return date_time_text::readFullDate(whole);
}

}  // namespace velto
