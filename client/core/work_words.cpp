/*
 * One pass over the name finds the byte offsets that bound its first run of non-space characters,
 * and that slice alone is copied out.
 */
#include "client/core/work_words.h"

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

// The longest display name that gives a first word, in characters.
constexpr std::size_t kLongestName = 200;

}  // namespace

std::optional<std::string> firstWord(std::optional<std::string_view> name) {
  if (!name || name->find('@') != std::string_view::npos ||
      text::characterCount(*name) > kLongestName) {
    return std::nullopt;
  }
  std::optional<std::size_t> start;
  // Covers a name with no space after the word: "Ann" keeps end at 3.
  std::size_t end = name->size();
  const text::Scalars scalars(*name);
  for (auto it = scalars.begin(); it != scalars.end(); ++it) {
    const bool space = text::isWhiteSpace(*it);
    // Leading white space matches neither branch, so "  Ann Lee" gives start 2 and end 5.
    if (!start && !space) {
      start = it.offset();
    } else if (start && space) {
      end = it.offset();
      break;
    }
  }
  std::optional<std::string> word;
  if (start) word = std::string(name->substr(*start, end - *start));
  VELTO_POST(!word || !word->empty(), "a first word, or nil");
  return word;
}

}  // namespace velto
