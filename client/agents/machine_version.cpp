/*
 * Parses dotted versions into lists of integers, orders them piece by piece, and from that order
 * picks the state that line() puts into words. state() maps the platform to a pointer name, looks
 * that name up among the published releases and compares the installed text with the release
 * found; when there is no release or a side does not parse, it falls back to Installed. Nothing is
 * kept between calls.
 */
#include "client/agents/machine_version.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

#include "client/core/text.h"

namespace velto {
namespace {

constexpr std::size_t kMaxPieces = 8;

std::optional<std::int64_t> wholeNumber(std::string_view piece) {
  std::string_view digits = piece;
  // Only one sign is removed, so "+-5" still holds a "-" and fails the digit check, and a lone "-"
  // leaves no digits and fails too.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  // from_chars takes "-" but not "+": read the digits and apply the sign.
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  // The text is all digits by now, so an error here means a magnitude too large for 64 unsigned
  // bits.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  const bool negative = piece.front() == '-';
  constexpr std::uint64_t maxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    // The negative side reaches one further than the positive: 9223372036854775808 is accepted
    // after "-" only. It is returned as the minimum constant because that magnitude has no
    // positive int64 form to negate.
    if (magnitude > maxPositive + 1) return std::nullopt;
    return magnitude == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > maxPositive) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

}  // namespace

bool MachineVersion::State::isBehind() const {
  return std::holds_alternative<Behind>(value) || std::holds_alternative<NeedsManualUpdate>(value);
}

std::optional<std::vector<std::int64_t>> MachineVersion::numbers(std::string_view text) {
  std::string_view rest = text::trimmed(text);
  std::vector<std::int64_t> pieces;
  while (!rest.empty()) {
    const auto dot = rest.find('.');
    const std::string_view piece = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    // Empty pieces are skipped before the count is checked, so "1..2" reads as 1, 2 and trailing
    // dots after an eighth number do no harm.
    if (piece.empty()) continue;
    const auto number = wholeNumber(piece);
    if (!number || pieces.size() == kMaxPieces) return std::nullopt;
    pieces.push_back(*number);
  }
  // Blank text and text of dots alone end here with no number.
  if (pieces.empty()) return std::nullopt;
  return pieces;
}

std::optional<std::strong_ordering> MachineVersion::compare(std::string_view a, std::string_view b) {
  const auto left = numbers(a);
  const auto right = numbers(b);
  if (!left || !right) return std::nullopt;
  // Pieces compare as numbers, so 1.10 comes after 1.9; 1.2 against 1.2.1 is decided at the third
  // piece, 0 against 1, as less.
  for (std::size_t i = 0; i < std::max(left->size(), right->size()); ++i) {
    const std::int64_t x = i < left->size() ? (*left)[i] : 0;
    const std::int64_t y = i < right->size() ? (*right)[i] : 0;
    if (x != y) return x <=> y;
  }
  return std::strong_ordering::equal;
}

std::optional<std::string_view> MachineVersion::pointer(const std::optional<std::string>& platform) {
  if (platform == "macos") return pointers[0];
  if (platform == "linux") return pointers[1];
  return std::nullopt;
}

std::optional<MachineVersion::State> MachineVersion::state(const std::optional<std::string>& installed,
                                                           const std::optional<std::string>& platform,
                                                           const std::map<std::string, std::string>& published) {
  if (!installed) return std::nullopt;
  const std::string version(text::trimmed(*installed));
  if (version.empty()) return std::nullopt;
  const auto name = pointer(platform);
  // The end iterator stands both for a platform without a pointer and for a pointer with no
  // published release.
  const auto entry = name ? published.find(std::string(*name)) : published.end();
  if (entry == published.end()) return State{State::Installed{version}};
  const auto order = compare(version, entry->second);
  if (!order) return State{State::Installed{version}};
  // An installed version newer than the published one counts as current too.
  if (*order != std::strong_ordering::less) return State{State::Current{version}};
  const auto fromSelfUpdating = compare(version, firstSelfUpdatingMac);
  // With 0.1.50 published, a Mac on 0.1.42 is behind and one on 0.1.41 needs a manual update;
  // Linux goes to the manual case whatever its version.
  if (platform == "macos" && fromSelfUpdating && *fromSelfUpdating != std::strong_ordering::less) {
    return State{State::Behind{version, entry->second}};
  }
  return State{State::NeedsManualUpdate{version, entry->second}};
}

std::string MachineVersion::line(const State& state, const std::optional<std::string>& platform,
                                 std::string_view webHost) {
  std::string text = "Velto ";
  if (const auto* current = std::get_if<State::Current>(&state.value)) {
    text.append(current->installed).append(separator).append("up to date");
  } else if (const auto* behind = std::get_if<State::Behind>(&state.value)) {
    text.append(behind->installed).append(separator).append(behind->published);
    text.append(" available").append(separator).append("updates itself");
  } else if (const auto* manual = std::get_if<State::NeedsManualUpdate>(&state.value)) {
    text.append(manual->installed).append(separator).append(manual->published);
    text.append(" available").append(separator);
    // The state does not hold the platform, so the caller must pass the one it gave to state() for
    // the instruction to fit the computer.
    if (platform == "linux") {
      text.append("run velto-desktop upgrade");
    } else {
      text.append("install once from ").append(webHost).append("/download/mac");
    }
  } else {
    text.append(std::get<State::Installed>(state.value).installed);
  }
  return text;
}

}  // namespace velto
