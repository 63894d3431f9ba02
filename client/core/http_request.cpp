#include "client/core/http_request.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "client/core/byte_words.h"
#include "client/core/text.h"

namespace velto {

namespace {

char lowerASCII(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view urlPath(std::string_view url) noexcept {
  const auto scheme = url.find("://");
  if (scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  const std::size_t start = text::offsetOfFirst<'/', '?', '#'>(url);
  if (start == url.size() || url[start] != '/') return "/";
  url.remove_prefix(start);
  return url.substr(0, text::offsetOfFirst<'?', '#'>(url));
}

bool sameHeaderName(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return lowerASCII(x) == lowerASCII(y); });
}

bool holdsLineBreakOrNul(std::string_view text) noexcept {
  using namespace byte_words;
  // NUL, LF and CR are all below 0x0E: a word with no byte below it, as header text is, holds
  // none of them, and only a word with one is looked at byte by byte.
  const auto holds = [](std::uint64_t w) {
    return hasByteBelow(w, 0x0E) && (hasByte(w, '\0') || hasByte(w, '\r') || hasByte(w, '\n'));
  };
  const char* const at = text.data();
  const std::size_t size = text.size();
  if (size < 8) {
    // The bytes in a word padded with spaces.
    std::uint64_t w = kOnes * ' ';
    if (size > 0) std::memcpy(&w, at, size);
    return holds(w);
  }
  for (std::size_t i = 0; i + 8 < size; i += 8) {
    if (holds(load(at + i))) return true;
  }
  // The last eight bytes, which overlap the word before when the size is not a multiple of 8.
  return holds(load(at + size - 8));
}

bool hasCleanHeaderLines(const HTTPRequest& request) noexcept {
  return std::none_of(request.headers.begin(), request.headers.end(), [](const auto& h) {
    return holdsLineBreakOrNul(h.first) || holdsLineBreakOrNul(h.second);
  });
}

std::optional<std::string_view> HTTPRequest::header(std::string_view name) const& {
  for (const auto& [key, value] : headers) {
    if (sameHeaderName(key, name)) return std::string_view(value);
  }
  return std::nullopt;
}

void HTTPRequest::setHeader(std::string_view name, std::string_view value) {
  for (auto& [key, existing] : headers) {
    if (sameHeaderName(key, name)) {
      existing.assign(value);
      return;
    }
  }
  headers.emplace_back(std::string(name), std::string(value));
}

bool HTTPRequest::setHeaderIfAbsent(std::string_view name, std::string_view value) {
  if (hasHeader(name)) return false;
  headers.emplace_back(std::string(name), std::string(value));
  return true;
}

bool HTTPRequest::removeHeader(std::string_view name) {
  const auto removed = std::erase_if(headers, [&](const auto& h) { return sameHeaderName(h.first, name); });
  return removed > 0;
}

}  // namespace velto
