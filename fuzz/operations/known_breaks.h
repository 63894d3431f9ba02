// The rows whose operation breaks a rule today on some server data, with the phrase of the
// rule: the operations are being fixed, and each mark goes with its fix. The operation fuzz
// target lets these through (any other broken rule stops it); the operation test expects
// them on the generic answers named.
#ifndef VELTO_FUZZ_OPERATIONS_KNOWN_BREAKS_H_
#define VELTO_FUZZ_OPERATIONS_KNOWN_BREAKS_H_

#include <optional>
#include <span>
#include <string_view>

namespace velto::fuzz {

struct KnownBreak {
  // The row's name ("CapsAPI::share").
  std::string_view row;
  // Words the violation's message holds.
  std::string_view phrase;
  // The generic answer of the operation test it shows on, or empty for any.
  std::string_view answer;
};

// Every mark.
[[nodiscard]] std::span<const KnownBreak> knownBreaks();

// Whether a violation with `message` of the row `row` is marked, on `answer` when given.
[[nodiscard]] bool isKnownBreak(std::string_view row, std::string_view message,
                                std::optional<std::string_view> answer = std::nullopt);

}  // namespace velto::fuzz

#endif  // VELTO_FUZZ_OPERATIONS_KNOWN_BREAKS_H_
