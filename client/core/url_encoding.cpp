#include "client/core/url_encoding.h"

#include <array>

namespace velto {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

bool isSubDelimiter(unsigned char c) {
  switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
      return true;
    default:
      return false;
  }
}

bool isPathCharacter(unsigned char c) {
  return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@';
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

void appendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0x0f];
}

template <typename Keep>
std::string encodeWhere(std::string_view text, Keep keep) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (keep(c)) {
      out += ch;
    } else {
      appendEscaped(out, c);
    }
  }
  return out;
}

}  // namespace

std::string percentEncodePathSegment(std::string_view segment) {
  return encodeWhere(segment, isPathCharacter);
}

std::string percentEncodePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c == '/' || isPathCharacter(c)) {
      out += path[i];
    } else if (c == '%' && i + 2 < path.size() && isHexDigit(path[i + 1]) &&
               isHexDigit(path[i + 2])) {
      out += path.substr(i, 3);
      i += 2;
    } else {
      appendEscaped(out, c);
    }
  }
  return out;
}

std::string percentEncodeQueryComponent(std::string_view text) {
  return encodeWhere(text, isUnreserved);
}

std::string percentEncodeFragment(std::string_view text) {
  return encodeWhere(text, [](unsigned char c) { return isPathCharacter(c) || c == '/' || c == '?'; });
}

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
