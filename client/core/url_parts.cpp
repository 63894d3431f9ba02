#include "client/core/url_parts.h"

#include <utility>

#include "client/core/text.h"

namespace velto {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `c` may stand in a URL text as written (printable ASCII other than space and the
// characters RFC 3986 never allows unescaped).
bool urlCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x20 || byte >= 0x7f) return false;
  switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
      return false;
    default:
      return true;
  }
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<URLParts> URLParts::split(std::string_view text) {
  for (char c : text) {
    if (!urlCharacter(c)) return std::nullopt;
  }
  URLParts parts;
  std::string_view rest = text;
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    parts.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const auto mark = rest.find('?'); mark != std::string_view::npos) {
    parts.query = std::string(rest.substr(mark + 1));
    rest = rest.substr(0, mark);
  }
  const auto colon = rest.find(':');
  const auto slash = rest.find('/');
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
    const auto scheme = rest.substr(0, colon);
    if (scheme.empty() || !isAlpha(scheme.front())) return std::nullopt;
    for (char c : scheme) {
      if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    parts.scheme = std::string(scheme);
    rest = rest.substr(colon + 1);
  }
  if (rest.starts_with("//")) {
    rest = rest.substr(2);
    const auto end = rest.find('/');
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
      const auto userInfo = authority.substr(0, at);
      authority = authority.substr(at + 1);
      const auto split = userInfo.find(':');
      parts.user = std::string(userInfo.substr(0, split));
      if (split != std::string_view::npos) parts.password = std::string(userInfo.substr(split + 1));
    }
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
      const auto close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      host = authority.substr(0, close + 1);
      const auto after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after.front() != ':') return std::nullopt;
        port = after.substr(1);
      }
    } else if (const auto portColon = authority.find(':'); portColon != std::string_view::npos) {
      host = authority.substr(0, portColon);
      port = authority.substr(portColon + 1);
    }
    for (char c : port) {
      if (!isDigit(c)) return std::nullopt;
    }
    parts.host = std::string(host);
  }
  parts.path = std::string(rest);
  return parts;
}

std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  if (!text::isValidUTF8(out)) return std::nullopt;
  return out;
}

std::vector<URLQueryItem> queryItems(std::string_view text) {
  std::vector<URLQueryItem> items;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto amp = text.find('&', start);
    const auto piece = text.substr(start, amp == std::string_view::npos ? amp : amp - start);
    if (!piece.empty()) {
      const auto equals = piece.find('=');
      const auto name = piece.substr(0, equals);
      URLQueryItem item{percentDecoded(name).value_or(std::string(name)), std::nullopt};
      if (equals != std::string_view::npos) item.value = percentDecoded(piece.substr(equals + 1));
      items.push_back(std::move(item));
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return items;
}

}  // namespace velto
