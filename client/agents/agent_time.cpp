#include "client/agents/agent_time.h"

#include <cstddef>
#include <string>

#include "client/core/answer_reading.h"
#include "client/core/date_time_text.h"
#include "client/core/text.h"

namespace velto {
namespace {

constexpr date_time_text::DateTimeForm kWhole{
    .minFractionDigits = 0,
    .maxFractionDigits = 0,
    .lowerCaseT = false,
    .lowerCaseZ = true,
    .offsetWithoutColon = true,
};
constexpr date_time_text::DateTimeForm kFractional{
    .minFractionDigits = 1,
    .maxFractionDigits = 3,
    .lowerCaseT = false,
    .lowerCaseZ = true,
    .offsetWithoutColon = true,
};

// Whether a character (grapheme cluster) counts as a number: its first scalar has a Unicode
// numeric type, so other scripts' digits run on as ASCII digits do.
bool isNumberCharacter(std::string_view character) {
  return !character.empty() && text::hasNumericType(text::decodeScalar(character, 0).scalar);
}

// `text` with the run of numbers after its first "." cut to three characters, or none when
// there is no ".", nothing after it, or the run reaches the end of the text.
std::optional<std::string> cutFraction(std::string_view text) {
  std::size_t offset = 0;
  std::size_t afterDot = std::string_view::npos;
  while (offset < text.size()) {
    const std::string_view character = text::prefixCharacters(text.substr(offset), 1);
    offset += character.size();
    if (character == ".") {
      afterDot = offset;
      break;
    }
  }
  if (afterDot == std::string_view::npos || afterDot == text.size()) return std::nullopt;

  std::size_t runEnd = afterDot;
  std::size_t keptEnd = afterDot;
  std::size_t runCount = 0;
  while (runEnd < text.size()) {
    const std::string_view character = text::prefixCharacters(text.substr(runEnd), 1);
    if (!isNumberCharacter(character)) break;
    runEnd += character.size();
    if (++runCount <= 3) keptEnd = runEnd;
  }
  if (runEnd == text.size()) return std::nullopt;

  std::string rebuilt(text.substr(0, keptEnd));
  rebuilt.append(text.substr(runEnd));
  return rebuilt;
}

}  // namespace

std::optional<Date> AgentTime::date(std::string_view text) {
  if (!reading::hasCharacters(text, 1, 64)) return std::nullopt;
  if (auto whole = date_time_text::readDateTime(text, kWhole)) return whole;
  if (auto fractional = date_time_text::readDateTime(text, kFractional)) return fractional;
  const auto repaired = cutFraction(text);
  if (!repaired) return std::nullopt;
  return date_time_text::readDateTime(*repaired, kFractional);
}

}  // namespace velto
