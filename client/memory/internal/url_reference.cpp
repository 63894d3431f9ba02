/*
 * Splits a URL text into its scheme and host by cutting pieces off it and checking the characters
 * of each against the set that piece may hold. readURLReference cuts the fragment first, then the
 * query, then takes the scheme and the authority from the front; what remains is the path. The
 * order of the cuts decides which piece a ":" or "/" belongs to. A piece that fails makes the
 * whole text fail, although only scheme and host are returned.
 */
#include "client/memory/internal/url_reference.h"

namespace velto::memory_internal {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
  return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelimiter(char c) {
  switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
      return true;
    default:
      return false;
  }
}

// Whether every character of `text` is unreserved, a sub-delimiter, one of `extra`, or the
// start of a well-formed percent escape.
bool holdsOnly(std::string_view text, std::string_view extra) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: for "%4" the size is 2 and i + 2 is 2, so it fails
      // before text[2] is read, while "%41" passes.
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
      continue;
    }
    // Bytes above 0x7F are in none of these sets, so non-ASCII text passes only when
    // percent-escaped.
    if (!isUnreserved(c) && !isSubDelimiter(c) && extra.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool isScheme(std::string_view text) {
  if (text.empty() || !isAlpha(text.front())) return false;
  for (const char c : text) {
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// An IP literal without its brackets: an IPv6 address (hexadecimal digits, ":" and "." for
// an embedded IPv4 address) or an IPvFuture ("v", hexadecimal digits, ".", then
// unreserved, sub-delimiters and ":").
bool isIPLiteral(std::string_view text) {
  if (text.empty()) return false;
  if (text.front() == 'v' || text.front() == 'V') {
    const auto dot = text.find('.');
    // The version needs at least one digit and the part after the dot one character: "v1.x" has
    // its dot at 2 and passes this test, "v.x" has it at 1 and fails.
    if (dot == std::string_view::npos || dot < 2 || dot + 1 == text.size()) return false;
    for (const char c : text.substr(1, dot - 1)) {
      if (!isHex(c)) return false;
    }
    for (const char c : text.substr(dot + 1)) {
      if (!isUnreserved(c) && !isSubDelimiter(c) && c != ':') return false;
    }
    return true;
  }
  for (const char c : text) {
    if (!isHex(c) && c != ':' && c != '.') return false;
  }
  return text.find(':') != std::string_view::npos;
}

// The host of an authority ([userinfo "@"] host [":" port]); none when it is malformed.
std::optional<std::string> readAuthority(std::string_view authority) {
  // Only the first "@" ends the userinfo. In "a@b@c" the host would be "b@c", which fails below
  // because "@" is not allowed there.
  if (const auto at = authority.find('@'); at != std::string_view::npos) {
    if (!holdsOnly(authority.substr(0, at), ":")) return std::nullopt;
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos || !isIPLiteral(authority.substr(1, close - 1))) {
      return std::nullopt;
    }
    // The brackets stay part of the host: "[::1]:80" gives the host "[::1]" and the port "80".
    host = authority.substr(0, close + 1);
    const auto after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else {
    if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
    if (!holdsOnly(host, "")) return std::nullopt;
  }
  // An empty port passes, as in "h:", while "h:1:2" yields the port "1:2" and fails on its ":".
  for (const char c : port) {
    if (!isDigit(c)) return std::nullopt;
  }
  return std::string(host);
}

}  // namespace

std::optional<URLReference> readURLReference(std::string_view text) {
  std::string_view rest = text;
  // The fragment goes first because it may itself hold a "?", which must not be taken for the
  // start of a query.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    if (!holdsOnly(rest.substr(hash + 1), ":@/?")) return std::nullopt;
    rest = rest.substr(0, hash);
  }
  if (const auto mark = rest.find('?'); mark != std::string_view::npos) {
    if (!holdsOnly(rest.substr(mark + 1), ":@/?")) return std::nullopt;
    rest = rest.substr(0, mark);
  }
  URLReference parts;
  const auto colon = rest.find(':');
  const auto slash = rest.find('/');
  // A ":" after the first "/" is plain path text, so "a/b:c" has no scheme, while "1a:b" is
  // refused because a scheme begins with a letter.
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
    // A ":" in the first segment: a scheme, or nothing a URI reference can be.
    if (!isScheme(rest.substr(0, colon))) return std::nullopt;
    parts.scheme = std::string(rest.substr(0, colon));
    rest = rest.substr(colon + 1);
  }
  if (rest.starts_with("//")) {
    rest = rest.substr(2);
    const auto end = rest.find('/');
    parts.host = readAuthority(rest.substr(0, end));
    // An empty host is still a value here; only a malformed authority gives none.
    if (!parts.host) return std::nullopt;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  if (!holdsOnly(rest, ":@/")) return std::nullopt;
  return parts;
}

}  // namespace velto::memory_internal
