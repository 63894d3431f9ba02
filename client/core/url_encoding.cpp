/*
 * Escapes the bytes a URL piece may not hold as "%" and two upper-case hex digits. A table built
 * at compile time gives each byte one bit per kind of piece; keptRunEnd scans with it, and
 * encodeWhere copies the kept runs and escapes the byte that ends each one. Whole paths have their
 * own loop because they let existing escapes through. isDotSegment goes the other way and decodes
 * escapes to spot dot segments.
 */
#include "client/core/url_encoding.h"

#include <array>

namespace velto {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

constexpr bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

constexpr bool isSubDelimiter(unsigned char c) {
  switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
      return true;
    default:
      return false;
  }
}

constexpr bool isPathCharacter(unsigned char c) {
  return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@';
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// `c` must have passed isHexDigit: whatever is outside the two tested ranges is taken as "A" to
// "F".
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The high four bits come first, so "/" (0x2F) becomes "%2F".
void appendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0x0f];
}

// The bytes each piece keeps as they are, one bit a piece, looked up by byte.
enum Kept : unsigned char {
  kQueryKeeps = 1,    // unreserved
  kSegmentKeeps = 2,  // path characters
  kPathKeeps = 4,     // path characters and "/"
  kFragmentKeeps = 8  // path characters, "/" and "?"
};

constexpr std::array<unsigned char, 256> kKept = [] {
  std::array<unsigned char, 256> kept{};
  for (unsigned c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte)) kept[c] |= kQueryKeeps;
    // Path characters include the unreserved ones, so a letter gets all four bits, while "&" lacks
    // only the query bit.
    if (isPathCharacter(byte)) kept[c] |= kSegmentKeeps | kPathKeeps | kFragmentKeeps;
  }
  kept['/'] |= kPathKeeps | kFragmentKeeps;
  kept['?'] |= kFragmentKeeps;
  return kept;
}();

// The end of the run of bytes from `start` that `keep` keeps.
std::size_t keptRunEnd(std::string_view text, std::size_t start, Kept keep) {
  // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be a negative
  // index.
  while (start < text.size() && (kKept[static_cast<unsigned char>(text[start])] & keep) != 0) {
    ++start;
  }
  return start;
}

// `text` with every byte that `keep` does not keep escaped; kept runs are copied whole.
std::string encodeWhere(std::string_view text, Kept keep) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = keptRunEnd(text, i, keep);
    out.append(text, i, end - i);
    if (end == text.size()) break;
    appendEscaped(out, static_cast<unsigned char>(text[end]));
    i = end + 1;
  }
  return out;
}

}  // namespace

std::string percentEncodePathSegment(std::string_view segment) {
  return encodeWhere(segment, kSegmentKeeps);
}

std::string percentEncodePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t end = keptRunEnd(path, i, kPathKeeps);
    out.append(path, i, end - i);
    if (end == path.size()) break;
    // An escape is kept only when both digits lie inside the text: "a%2Fb" passes unchanged, while
    // "5%" becomes "5%25".
    if (path[end] == '%' && end + 2 < path.size() && isHexDigit(path[end + 1]) &&
        isHexDigit(path[end + 2])) {
      out.append(path, end, 3);
      i = end + 3;
    } else {
      appendEscaped(out, static_cast<unsigned char>(path[end]));
      i = end + 1;
    }
  }
  return out;
}

std::string percentEncodeQueryComponent(std::string_view text) {
  return encodeWhere(text, kQueryKeeps);
}

std::string percentEncodeFragment(std::string_view text) {
  return encodeWhere(text, kFragmentKeeps);
}

// Counts dots, taking an escape as the one byte it stands for, and stops at the first other byte.
// Decoding happens once: "%2E." counts two dots, but "%252e" gives "%" and fails. The empty
// segment and "..." fail on the count.
bool isDotSegment(std::string_view segment) noexcept {
  std::size_t dots = 0;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    char c = segment[i];
    if (c == '%' && i + 2 < segment.size() &&
        isHexDigit(segment[i + 1]) && isHexDigit(segment[i + 2])) {
      c = static_cast<char>(hexValue(segment[i + 1]) * 16 + hexValue(segment[i + 2]));
      i += 2;
    }
    if (c != '.') return false;
    ++dots;
  }
  return dots == 1 || dots == 2;
}

}  // namespace velto
