/*
 * Splits a web address into its parts, joins parts back into text, and offers two tests built for
 * different inputs. parse cuts from the outside in (fragment, query, scheme, authority, path), and
 * each cut relies on the earlier ones having removed their delimiters. text applies the same
 * character rules before joining, so that what it writes reads back as the same parts. webLink is
 * strict and goes through parse, while isEnteredServerAddress scans typed text on its own and is
 * more lenient.
 */
#include "client/keys/web_address.h"

#include <algorithm>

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
      // Both digits must lie inside the text: in "a%20" the "%" is at 1 and 3 is below the size of
      // 4, while in "a%2" 3 equals the size and the text is refused.
      if (i + 2 >= text.size()) return false;
      if (!isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      // Skips the two digits; the loop's own increment then steps past the last of them.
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
bool isUserCharacter(char c) { return isUnreserved(c) || isSubDelimiter(c) || c == ':'; }
// Leaves out ":" and "@", the delimiters that readAuthority splits on, so neither can end up
// inside a plain host.
bool isNameCharacter(char c) { return isUnreserved(c) || isSubDelimiter(c); }

bool isScheme(std::string_view text) {
  if (text.empty() || !isAlpha(text.front())) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
  });
}

// An IP literal without its brackets: an IPv6 address (hex digits, ":" and a dotted tail)
// or an IPvFuture ("v", hex digits, ".", then unreserved, sub-delimiters and ":").
bool isIPLiteral(std::string_view inner) {
  if (inner.empty()) return false;
  if (inner.front() == 'v' || inner.front() == 'V') {
    const auto dot = inner.find('.');
    // At least one digit must stand between the "v" and the dot, and something must follow the
    // dot. "v1.a" has its dot at 2 and passes; "v.a" and "v1." do not.
    if (dot == std::string_view::npos || dot < 2 || dot + 1 >= inner.size()) return false;
    const auto version = inner.substr(1, dot - 1);
    if (!std::all_of(version.begin(), version.end(), isHex)) return false;
    const auto rest = inner.substr(dot + 1);
    return std::all_of(rest.begin(), rest.end(),
                       [](char c) { return isUnreserved(c) || isSubDelimiter(c) || c == ':'; });
  }
  if (inner.find(':') == std::string_view::npos) return false;
  return std::all_of(inner.begin(), inner.end(),
                     [](char c) { return isHex(c) || c == ':' || c == '.'; });
}

bool isHost(std::string_view host) {
  if (host.starts_with('[')) {
    return host.size() >= 2 && host.back() == ']' && isIPLiteral(host.substr(1, host.size() - 2));
  }
  return holdsOnly(host, isNameCharacter);
}

// An empty port passes too, so "//h:" gives a port that is present and empty, and text() writes
// its ":" back.
bool isPort(std::string_view port) { return std::all_of(port.begin(), port.end(), isDigit); }

// Reads "[user@]host[:port]" into `address`; false when it does not read.
bool readAuthority(std::string_view authority, WebAddress& address) {
  // Splitting at the last "@" leaves an earlier one in the user part, where isUserCharacter
  // refuses it: "a@b@h" does not read.
  const auto at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const auto user = authority.substr(0, at);
    if (!holdsOnly(user, isUserCharacter)) return false;
    address.user = std::string(user);
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  // Brackets are handled before the search for a port, because the colons of an IPv6 address would
  // otherwise be taken for the port's.
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(0, close + 1);
    const auto after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      address.port = std::string(after.substr(1));
    }
  } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    address.port = std::string(authority.substr(colon + 1));
  }
  if (!isHost(host)) return false;
  if (address.port && !isPort(*address.port)) return false;
  address.host = std::string(host);
  return true;
}

}  // namespace

std::optional<WebAddress> WebAddress::parse(std::string_view text) {
  WebAddress address;
  std::string_view rest = text;

  // The fragment goes first because it may itself hold a "?": "a#b?c" has the fragment "b?c" and
  // no query. A second "#" is refused, as isQueryCharacter does not accept it.
  const auto fragment = rest.find('#');
  if (fragment != std::string_view::npos) {
    const auto part = rest.substr(fragment + 1);
    if (!holdsOnly(part, isQueryCharacter)) return std::nullopt;
    address.fragment = std::string(part);
    rest = rest.substr(0, fragment);
  }
  const auto query = rest.find('?');
  if (query != std::string_view::npos) {
    const auto part = rest.substr(query + 1);
    if (!holdsOnly(part, isQueryCharacter)) return std::nullopt;
    address.query = std::string(part);
    rest = rest.substr(0, query);
  }

  // A scheme is the text before the first ":" when no "/" comes before it.
  const auto colon = rest.find(':');
  if (colon != std::string_view::npos && rest.substr(0, colon).find('/') == std::string_view::npos) {
    const auto scheme = rest.substr(0, colon);
    if (!isScheme(scheme)) return std::nullopt;  // "1a:b" is neither a scheme nor a path
    address.scheme = std::string(scheme);
    rest.remove_prefix(colon + 1);
  }

  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    // Only "/" can end the authority here, since the query and fragment are already cut off.
    // Without one, `end` is npos, the authority takes all that remains and the path is empty.
    const auto end = rest.find('/');
    if (!readAuthority(rest.substr(0, end), address)) return std::nullopt;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  if (!holdsOnly(rest, isPathCharacter)) return std::nullopt;
  address.path = std::string(rest);
  return address;
}

std::optional<std::string> WebAddress::text() const {
  if (scheme && !isScheme(*scheme)) return std::nullopt;
  // A user or port is written only after a host, so without one it would be lost from the text.
  if (!host && (user || port)) return std::nullopt;
  if (host) {
    if (!isHost(*host)) return std::nullopt;
    if (user && !holdsOnly(*user, isUserCharacter)) return std::nullopt;
    if (port && !isPort(*port)) return std::nullopt;
    // Without the slash the path would run into the authority: host "a" and path "b" would be
    // written as "//ab".
    if (!path.empty() && !path.starts_with('/')) return std::nullopt;
  } else {
    // Such a path would be read back as an authority, its first segment becoming the host.
    if (path.starts_with("//")) return std::nullopt;
    // Without a scheme, a ":" in the first segment would read as one.
    if (!scheme) {
      const auto firstSegment = std::string_view(path).substr(0, path.find('/'));
      if (firstSegment.find(':') != std::string_view::npos) return std::nullopt;
    }
  }
  if (!holdsOnly(path, isPathCharacter)) return std::nullopt;
  if (query && !holdsOnly(*query, isQueryCharacter)) return std::nullopt;
  if (fragment && !holdsOnly(*fragment, isQueryCharacter)) return std::nullopt;

  std::string out;
  // Presence decides what is written, not content: an empty query still gives "?" and an empty
  // fragment "#".
  if (scheme) out += *scheme + ":";
  if (host) {
    out += "//";
    if (user) out += *user + "@";
    out += *host;
    if (port) out += ":" + *port;
  }
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::optional<std::string> webLink(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const auto address = WebAddress::parse(*text);
  if (!address || address->scheme != "https" || !address->host || address->host->empty()) {
    return std::nullopt;
  }
  // Returns the given text itself, not one rebuilt from the parts.
  return std::string(*text);
}

bool isEnteredServerAddress(std::string_view text) {
  // Control characters are refused anywhere in the text, while the white space test at the end
  // covers the host alone.
  for (const char32_t scalar : text::Scalars(text)) {
    if (text::isControl(scalar)) return false;
  }
  std::string_view rest;
  if (text::startsWithASCIINoCase(text, "https://")) {
    // 8 and 7 are the lengths of the two prefixes, which match in any letter case.
    rest = text.substr(8);
  } else if (text::startsWithASCIINoCase(text, "http://")) {
    rest = text.substr(7);
  } else {
    return false;
  }
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    host = close == std::string_view::npos ? authority : authority.substr(0, close + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  if (host.empty() || host == "[]") return false;
  for (const char32_t scalar : text::Scalars(host)) {
    if (text::isWhiteSpace(scalar)) return false;
  }
  return true;
}

}  // namespace velto
