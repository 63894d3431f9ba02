#include "client/core/http_request.h"

#include <algorithm>
#include <cstdint>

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
  const char* at = text.data();
  std::size_t left = text.size();
  for (; left >= 8; at += 8, left -= 8) {
    const std::uint64_t w = load(at);
    if (hasByte(w, '\0') || hasByte(w, '\r') || hasByte(w, '\n')) return true;
  }
  bool found = false;
  for (; left > 0; ++at, --left) found |= (*at == '\r') | (*at == '\n') | (*at == '\0');
  return found;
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
