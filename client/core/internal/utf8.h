// Writing one Unicode scalar as UTF-8, for the sources that build text a scalar at a time:
// the text helpers, the directory's arranging and the JSON parser's unescaping. Internal to
// the library: never installed, never included by a public header.
#ifndef VELTO_CLIENT_CORE_INTERNAL_UTF8_H_
#define VELTO_CLIENT_CORE_INTERNAL_UTF8_H_

#include <cstddef>
#include <string>

namespace velto::utf8 {

// The most bytes one scalar takes.
inline constexpr std::size_t kMostBytes = 4;

// Writes `c` (at most U+10FFFF) at `out` and returns the end of what was written, at most
// kMostBytes further on.
inline char* write(char* out, char32_t c) noexcept {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (c < 0x80) {
    *out++ = byte(c);
  } else if (c < 0x800) {
    *out++ = byte(0xC0 | c >> 6);
    *out++ = byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = byte(0xE0 | c >> 12);
    *out++ = byte(0x80 | (c >> 6 & 0x3F));
    *out++ = byte(0x80 | (c & 0x3F));
  } else {
    *out++ = byte(0xF0 | c >> 18);
    *out++ = byte(0x80 | (c >> 12 & 0x3F));
    *out++ = byte(0x80 | (c >> 6 & 0x3F));
    *out++ = byte(0x80 | (c & 0x3F));
  }
  return out;
}

// Appends `c` to `out` as UTF-8.
inline void append(std::string& out, char32_t c) {
  char bytes[kMostBytes];
  out.append(bytes, static_cast<std::size_t>(write(bytes, c) - bytes));
}

}  // namespace velto::utf8

#endif  // VELTO_CLIENT_CORE_INTERNAL_UTF8_H_
