// The one small matcher for the fixed shapes a text must have ("1.2.3+build", "card:abc",
// "9:05", "2026-12-19"), in place of regular expressions.
//
// A Scanner walks a text from its front. Each step either consumes what it names and answers
// true, or consumes nothing and answers false; runs are greedy and never give back, which is
// exactly the behaviour of the anchored shapes the client checks (a digit run followed by a
// literal, a run of non-space scalars to the end). A whole-text match is the steps chained
// with && and ended by atEnd():
//
//   text::Scanner scan(version);
//   bool ok = scan.asciiDigits(1) && scan.literal(".") && scan.asciiDigits(1) && scan.atEnd();
//
// What the steps mean, stated once:
// - a digit is an ASCII digit "0"-"9" (never another script's digits);
// - white space is the text module's Unicode White_Space; an ill-formed byte reads as U+FFFD,
//   which is not white space;
// - a newline is the text module's newline (U+000A-000D, U+0085, U+2028, U+2029): what a
//   regular expression's "." does not match;
// - counts are Unicode scalars, not bytes or characters;
// - atEnd() is the end of the text itself: a final line feed is not the end.
// Cheap to copy; it refers to the text, which must outlive it.
#ifndef VELTO_CLIENT_CORE_TEXT_SCANNER_H_
#define VELTO_CLIENT_CORE_TEXT_SCANNER_H_

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <string_view>

namespace velto::text {

class Scanner {
 public:
  static constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

  explicit Scanner(std::string_view text) : text_(text) {}

  // Whether nothing is left.
  [[nodiscard]] bool atEnd() const { return offset_ == text_.size(); }
  // What is left, and the byte offset reached.
  [[nodiscard]] std::string_view rest() const { return text_.substr(offset_); }
  [[nodiscard]] std::size_t offset() const { return offset_; }

  // `word`, byte for byte.
  bool literal(std::string_view word);
  // The first of `words` that the rest begins with, tried in order (an alternation such as
  // "(card|question)"); the word taken is kept in `taken` when given.
  bool oneOf(std::initializer_list<std::string_view> words, std::string_view* taken = nullptr);
  // One byte of `bytes` (an ASCII set such as "'-").
  bool oneByteOf(std::string_view bytes);

  // A greedy run of `min` to `max` ASCII digits; with more than `max` at hand it takes `max`.
  bool asciiDigits(std::size_t min, std::size_t max = kUnbounded);
  // A greedy run of `min` to `max` bytes for which `accept` holds (an ASCII class such as
  // [0-9A-Za-z.-]); `accept` sees every byte, so a class of ASCII bytes never takes part of
  // a multi-byte scalar.
  bool asciiRun(bool (*accept)(char byte), std::size_t min, std::size_t max = kUnbounded);
  // A greedy run of `min` to `max` scalars that are not white space ("\S{min,max}").
  bool nonWhiteSpace(std::size_t min, std::size_t max = kUnbounded);
  // A greedy run of `min` to `max` scalars that are not newlines (".{min,max}").
  bool nonNewlines(std::size_t min, std::size_t max = kUnbounded);

  // The run taken by the last successful run step (asciiDigits, asciiRun, nonWhiteSpace).
  [[nodiscard]] std::string_view lastRun() const { return lastRun_; }

 private:
  // A greedy run of `min` to `max` scalars up to the first for which `stops` holds.
  bool scalarRun(bool (*stops)(char32_t scalar), std::size_t min, std::size_t max);

  std::string_view text_;
  std::size_t offset_ = 0;
  std::string_view lastRun_;
};

// Whether `byte` is an ASCII digit, "0"-"9".
[[nodiscard]] constexpr bool isASCIIDigit(char byte) { return byte >= '0' && byte <= '9'; }

}  // namespace velto::text

#endif  // VELTO_CLIENT_CORE_TEXT_SCANNER_H_
