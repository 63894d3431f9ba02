/*
 * Splits URL texts, joins them back and decodes their parts. split cuts the fragment and then the
 * query off the end, takes the scheme and authority off the front, and keeps what remains as the
 * path; each piece is checked before the result is returned. URLParts::text applies the same
 * character and host tests before joining, so both directions agree on what a part may hold.
 * Escapes stay as written until percentDecoded or queryItems is called on a part.
 */
#include "client/core/url_parts.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <utility>

#include "client/core/text.h"

namespace velto {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) {
  return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelimiter(char c) {
  return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Whether every character of `text` is one that `allows` accepts, or a "%" with two hex
// digits.
template <typename Allows>
bool holdsOnly(std::string_view text, Allows allows) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // An escape needs both digits inside the text, so "%4" at the end fails. `allows` is never
      // asked about "%", which is why fragments, where a lone "%" may stand, are tested with
      // std::all_of instead.
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
    } else if (!allows(c)) {
      return false;
    }
  }
  return true;
}

bool isPathCharacter(char c) {
  return isUnreserved(c) || isSubDelimiter(c) || c == ':' || c == '@' || c == '/';
}
bool isQueryCharacter(char c) { return isPathCharacter(c) || c == '?'; }
// A fragment never leaves the client, and its readers decode it item by item (queryItems),
// so a "%" that starts no escape stays in it as written.
bool isFragmentCharacter(char c) { return isQueryCharacter(c) || c == '%'; }
bool isUserCharacter(char c) { return isUnreserved(c) || isSubDelimiter(c); }

bool isScheme(std::string_view text) {
  if (text.empty() || !isAlpha(text.front())) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
  });
}

// True for the empty text, so "host:" reads with an empty port.
bool isPort(std::string_view port) { return std::all_of(port.begin(), port.end(), isDigit); }

// Whether `label` is one a browser reads as a number of an IPv4 address: decimal digits,
// or "0x" with hex digits after it (none too).
bool isNumberLabel(std::string_view label) {
  if (label.size() >= 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X')) {
    return std::all_of(label.begin() + 2, label.end(), isHex);
  }
  return !label.empty() && std::all_of(label.begin(), label.end(), isDigit);
}

bool isRegisteredName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::string_view last;
  // Running once more when `start` equals the size gives the text after a final "." its turn: "a."
  // yields an empty last label and is refused, while after "a" `start` is already past the end.
  for (std::size_t start = 0; start <= host.size();) {
    const std::size_t end = std::min(host.find('.', start), host.size());
    const std::string_view label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63) return false;
    const bool letters = std::all_of(label.begin(), label.end(),
                                     [](char c) { return isAlpha(c) || isDigit(c) || c == '-'; });
    if (!letters) return false;
    last = label;
    start = end + 1;
  }
  return !isNumberLabel(last);
}

bool isBracketedIPv6(std::string_view host) {
  // The shortest address is "::", four characters with its brackets.
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  const std::string_view inner = host.substr(1, host.size() - 2);
  // inet_pton reads a C string: only the characters of an address may reach it, so a NUL
  // cannot end the text early.
  if (!std::all_of(inner.begin(), inner.end(),
                   [](char c) { return isHex(c) || c == ':' || c == '.'; })) {
    return false;
  }
  in6_addr address{};
  // inet_pton needs a terminating NUL, which a string_view does not promise, hence the copy. It
  // returns 1 only on success.
  return inet_pton(AF_INET6, std::string(inner).c_str(), &address) == 1;
}

// Reads "[user[:password]@]host[:port]" into `parts`; false when it does not read.
bool readAuthority(std::string_view authority, URLParts& parts) {
  // The last "@" ends the user info. Neither user nor password may hold a bare "@", so "a@b@host"
  // is refused.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    const auto userInfo = authority.substr(0, at);
    const auto colon = userInfo.find(':');
    const auto user = userInfo.substr(0, colon);
    if (!holdsOnly(user, isUserCharacter)) return false;
    parts.user = std::string(user);
    if (colon != std::string_view::npos) {
      const auto password = userInfo.substr(colon + 1);
      if (!holdsOnly(password, [](char c) { return isUserCharacter(c) || c == ':'; })) {
        return false;
      }
      parts.password = std::string(password);
    }
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  // An IPv6 host holds colons of its own, so the port is looked for only after the "]": "[::1]:8"
  // gives host "[::1]" and port "8".
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(0, close + 1);
    const auto after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      parts.port = std::string(after.substr(1));
    }
  } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    parts.port = std::string(authority.substr(colon + 1));
  }
  if (!host.empty() && !isURLHost(host)) return false;
  if (parts.port && !isPort(*parts.port)) return false;
  parts.host = std::string(host);
  return true;
}

}  // namespace

// Reads one decimal part per turn of the loop and succeeds only when the text ends after the
// fourth. `firstPart` is written as soon as the first part is read, so it can be set even when the
// result is false, as for "10.x".
bool isDottedIPv4(std::string_view host, int* firstPart) {
  int parts = 0;
  std::size_t i = 0;
  while (true) {
    const std::size_t start = i;
    int value = 0;
    while (i < host.size() && isDigit(host[i])) {
      value = value * 10 + (host[i] - '0');
      // Tested after each digit, so `value` never exceeds 2559 and a long run of digits cannot
      // overflow it.
      if (value > 255) return false;
      ++i;
    }
    const std::size_t length = i - start;
    if (length == 0 || (length > 1 && host[start] == '0')) return false;
    if (parts == 0 && firstPart != nullptr) *firstPart = value;
    ++parts;
    if (i == host.size()) break;
    if (host[i] != '.' || parts == 4) return false;
    ++i;
  }
  return parts == 4;
}

bool isURLHost(std::string_view host) {
  if (host.starts_with('[')) return isBracketedIPv6(host);
  return isDottedIPv4(host) || isRegisteredName(host);
}

std::optional<URLParts> URLParts::split(std::string_view text) {
  URLParts parts;
  std::string_view rest = text;
  // The fragment is cut first because it may itself hold "?", ":" and "/": "a#b?c:d" has neither a
  // query nor a scheme.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    const auto part = rest.substr(hash + 1);
    if (!std::all_of(part.begin(), part.end(), isFragmentCharacter)) return std::nullopt;
    parts.fragment = std::string(part);
    rest = rest.substr(0, hash);
  }
  if (const auto mark = rest.find('?'); mark != std::string_view::npos) {
    const auto part = rest.substr(mark + 1);
    if (!holdsOnly(part, isQueryCharacter)) return std::nullopt;
    parts.query = std::string(part);
    rest = rest.substr(0, mark);
  }
  // A scheme is the text before the first ":" when no "/" comes before it.
  const auto colon = rest.find(':');
  // "/a:b" keeps its ":" in the path, while ":b" is refused for its empty scheme.
  if (colon != std::string_view::npos && rest.substr(0, colon).find('/') == std::string_view::npos) {
    const auto scheme = rest.substr(0, colon);
    if (!isScheme(scheme)) return std::nullopt;  // "1a:b" is neither a scheme nor a path
    parts.scheme = std::string(scheme);
    rest.remove_prefix(colon + 1);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    // With query and fragment gone, only "/" can end the authority. The path keeps that "/", and
    // "//h" leaves an empty path.
    const auto end = rest.find('/');
    if (!readAuthority(rest.substr(0, end), parts)) return std::nullopt;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  if (!holdsOnly(rest, isPathCharacter)) return std::nullopt;
  parts.path = std::string(rest);
  return parts;
}

// All tests come before any joining. Several refuse parts that would read back differently or have
// no place in the text, such as a port without a host.
std::optional<std::string> URLParts::text() const {
  if (scheme && !isScheme(*scheme)) return std::nullopt;
  if (!host && (user || password || port)) return std::nullopt;
  if (password && !user) return std::nullopt;
  if (host) {
    if (!host->empty() && !isURLHost(*host)) return std::nullopt;
    if (user && !holdsOnly(*user, isUserCharacter)) return std::nullopt;
    if (password &&
        !holdsOnly(*password, [](char c) { return isUserCharacter(c) || c == ':'; })) {
      return std::nullopt;
    }
    if (port && !isPort(*port)) return std::nullopt;
    if (!path.empty() && !path.starts_with('/')) return std::nullopt;
  } else {
    // Such a path would read back as an authority: "//a/b" would name the host "a".
    if (path.starts_with("//")) return std::nullopt;
    // Without a scheme, a ":" in the first segment would read as one.
    if (!scheme) {
      const auto firstSegment = std::string_view(path).substr(0, path.find('/'));
      if (firstSegment.find(':') != std::string_view::npos) return std::nullopt;
    }
  }
  if (!holdsOnly(path, isPathCharacter)) return std::nullopt;
  if (query && !holdsOnly(*query, isQueryCharacter)) return std::nullopt;
  if (fragment && !std::all_of(fragment->begin(), fragment->end(), isFragmentCharacter)) {
    return std::nullopt;
  }

  std::string out;
  if (scheme) out += *scheme + ":";
  if (host) {
    out += "//";
    if (user) {
      out += *user;
      if (password) out += ":" + *password;
      out += "@";
    }
    out += *host;
    if (port) out += ":" + *port;
  }
  out += path;
  // A query that is present but empty still writes its "?", so "a?" and "a" stay distinct; the
  // fragment works the same way.
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
    const auto value = [](char c) {
      return isDigit(c) ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
    };
    out.push_back(static_cast<char>(value(text[i + 1]) * 16 + value(text[i + 2])));
    i += 2;
  }
  // Checked on the whole result, since one character may be spread over several escapes: "%C3%A9"
  // is valid, "%C3" alone is not.
  if (!text::isValidUTF8(out)) return std::nullopt;
  return out;
}

// "a=1&&b&c=%zz" gives "a" with "1", then "b" and "c" with no value. A name that fails to decode
// falls back to its written text; a value does not.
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
