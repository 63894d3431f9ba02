/*
 * Keeps the table of marked violations and scans it for one that covers a given row, message and
 * answer.
 */
#include "fuzz/operations/known_breaks.h"

#include <algorithm>
#include <array>

namespace velto::fuzz {

namespace {

constexpr std::array kBreaks{
    // A share answer without an address breaks the postcondition.
    KnownBreak{"CapsAPI::share", "a share link has its address", ""},
};

}  // namespace

std::span<const KnownBreak> knownBreaks() { return kBreaks; }

bool isKnownBreak(std::string_view row, std::string_view message,
                  std::optional<std::string_view> answer) {
  return std::any_of(kBreaks.begin(), kBreaks.end(), [&](const KnownBreak& known) {
    // The row must be equal, while the phrase may sit anywhere in the message; an answer left out
    // on either side matches any.
    return known.row == row && message.find(known.phrase) != std::string_view::npos &&
           (!answer || known.answer.empty() || known.answer == *answer);
  });
}

}  // namespace velto::fuzz
