/*
 * Advances one byte offset through the text. The two run loops, over bytes and over decoded
 * scalars, measure with a local end and commit offset and last run together, so a failed run
 * changes neither. The named runs only supply a predicate.
 */
#include "client/core/text_scanner.h"

#include "client/core/text.h"

namespace velto::text {

bool Scanner::literal(std::string_view word) {
  if (!rest().starts_with(word)) return false;
  offset_ += word.size();
  return true;
}

// Order decides: "card" listed before "cards" wins on "cards" and leaves "s". On failure `taken`
// is not written.
bool Scanner::oneOf(std::initializer_list<std::string_view> words, std::string_view* taken) {
  for (std::string_view word : words) {
    if (literal(word)) {
      if (taken != nullptr) *taken = word;
      return true;
    }
  }
  return false;
}

bool Scanner::oneByteOf(std::string_view bytes) {
  // The end test comes first because indexing at the text's size would be out of range.
  if (atEnd() || bytes.find(text_[offset_]) == std::string_view::npos) return false;
  ++offset_;
  return true;
}

bool Scanner::asciiDigits(std::size_t min, std::size_t max) {
  return asciiRun(isASCIIDigit, min, max);
}

bool Scanner::asciiRun(bool (*accept)(char byte), std::size_t min, std::size_t max) {
  std::size_t end = offset_;
  while (end < text_.size() && end - offset_ < max && accept(text_[end])) ++end;
  // A `min` of 0 succeeds with an empty run, which still replaces the last one.
  if (end - offset_ < min) return false;
  lastRun_ = text_.substr(offset_, end - offset_);
  offset_ = end;
  return true;
}

bool Scanner::nonWhiteSpace(std::size_t min, std::size_t max) {
  return scalarRun(isWhiteSpace, min, max);
}

bool Scanner::nonNewlines(std::size_t min, std::size_t max) {
  return scalarRun(isNewline, min, max);
}

bool Scanner::scalarRun(bool (*stops)(char32_t scalar), std::size_t min, std::size_t max) {
  std::size_t end = offset_;
  std::size_t count = 0;
  while (end < text_.size() && count < max) {
    const DecodedScalar next = decodeScalar(text_, end);
    if (stops(next.scalar)) break;
    // Bytes and scalars advance separately: "é" in UTF-8 adds 2 here but 1 to the count.
    end += next.length;
    ++count;
  }
  if (count < min) return false;
  lastRun_ = text_.substr(offset_, end - offset_);
  offset_ = end;
  return true;
}

}  // namespace velto::text
