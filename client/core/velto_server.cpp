#include "client/core/velto_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "client/core/text.h"
#include "client/core/url_encoding.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

// The longest address a person may type, in characters, after trimming.
constexpr std::size_t kLongestAddress = 2000;

// The pieces of an absolute "scheme://authority/path?query#fragment" text. Views into the
// text that was split.
struct URLParts {
  std::string_view scheme;
  std::string_view host;                // as written; IPv6 with its brackets
  std::optional<std::string_view> port;  // the digits after ":" (may be empty)
  std::string_view path;
  bool hasUser = false;
  bool hasQuery = false;
  bool hasFragment = false;
};

bool isSchemeCharacter(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return letter;
  return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Splits `text` at its scheme, "//", authority, path, query and fragment. None when there is
// no well-formed scheme followed by "//", or the authority does not split into a host and a
// port. Host and port are not checked here.
std::optional<URLParts> splitURL(std::string_view text) {
  URLParts parts;
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!isSchemeCharacter(text[i], i == 0)) return std::nullopt;
  }
  parts.scheme = text.substr(0, colon);
  std::string_view rest = text.substr(colon + 1);
  if (!rest.starts_with("//")) return std::nullopt;
  rest.remove_prefix(2);

  const auto authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);

  const auto fragment = rest.find('#');
  if (fragment != std::string_view::npos) {
    parts.hasFragment = true;
    rest = rest.substr(0, fragment);
  }
  const auto query = rest.find('?');
  if (query != std::string_view::npos) {
    parts.hasQuery = true;
    rest = rest.substr(0, query);
  }
  parts.path = rest;

  const auto at = authority.rfind('@');
  if (at != std::string_view::npos) {
    parts.hasUser = true;
    authority = authority.substr(at + 1);
  }
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    parts.host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      parts.port = after.substr(1);
    }
  } else {
    const auto portColon = authority.find(':');
    parts.host = authority.substr(0, portColon);
    if (portColon != std::string_view::npos) parts.port = authority.substr(portColon + 1);
  }
  return parts;
}

// A port of 1 to 65535 written in decimal digits only.
std::optional<int> readPort(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return value;
}

// Four decimal parts of 0 to 255, without leading zeros.
bool isDottedIPv4(std::string_view host, int* firstPart = nullptr) {
  int parts = 0;
  std::size_t i = 0;
  while (true) {
    const std::size_t start = i;
    int value = 0;
    while (i < host.size() && host[i] >= '0' && host[i] <= '9') {
      value = value * 10 + (host[i] - '0');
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

// The IPv6 address inside "[...]", when the text between the brackets is one (no zone id).
std::optional<in6_addr> bracketedIPv6(std::string_view host) {
  if (host.size() < 3 || host.front() != '[' || host.back() != ']') return std::nullopt;
  const std::string inner(host.substr(1, host.size() - 2));
  in6_addr address{};
  if (inet_pton(AF_INET6, inner.c_str(), &address) != 1) return std::nullopt;
  return address;
}

// A host an origin may hold: a bracketed IPv6 address, a dotted IPv4 address, or a DNS name
// of ASCII letters, digits, "-" and "_" in non-empty labels (one final "." allowed). A name
// made of digits and dots only must be a dotted IPv4 address, so numbers that some parsers
// read as addresses ("127.1", "2130706433") are refused.
bool isValidHost(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') return bracketedIPv6(host).has_value();
  bool digitsAndDotsOnly = true;
  std::size_t labelLength = 0;
  for (std::size_t i = 0; i < host.size(); ++i) {
    const char c = host[i];
    if (c == '.') {
      if (labelLength == 0) return false;
      labelLength = 0;
      continue;
    }
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!digit && !letter && c != '-' && c != '_') return false;
    if (!digit) digitsAndDotsOnly = false;
    ++labelLength;
    if (labelLength > 63) return false;
  }
  if (host.size() > 253 + 1) return false;
  if (digitsAndDotsOnly) return isDottedIPv4(host);
  return true;
}

std::string lowercasedASCII(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

int defaultPort(std::string_view scheme) { return scheme == "http" ? 80 : 443; }

bool isFragmentName(std::string_view fragment) {
  if (fragment.empty()) return false;
  for (char c : fragment) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The origin text without a final "/".
std::string_view bareOrigin(std::string_view origin) {
  if (origin.ends_with('/')) origin.remove_suffix(1);
  return origin;
}

}  // namespace

bool VeltoServer::isLoopbackHost(std::string_view host) {
  if (host == "localhost") return true;
  int first = 0;
  if (isDottedIPv4(host, &first)) return first == 127;
  const std::string bracketed =
      host.starts_with('[') ? std::string(host) : "[" + std::string(host) + "]";
  if (const auto address = bracketedIPv6(bracketed)) {
    return std::memcmp(&*address, &in6addr_loopback, sizeof(in6_addr)) == 0;
  }
  return false;
}

bool VeltoServer::isOrigin(std::string_view url) {
  const auto parts = splitURL(url);
  if (!parts) return false;
  if (parts->scheme != "https" && parts->scheme != "http") return false;
  if (!isValidHost(parts->host) || parts->hasUser || parts->hasQuery || parts->hasFragment) {
    return false;
  }
  if (parts->port && !readPort(*parts->port)) return false;
  if (!parts->path.empty() && parts->path != "/") return false;
  // Plain http would carry bearer tokens in clear: only a loopback host may use it.
  if (parts->scheme == "http" && !isLoopbackHost(lowercasedASCII(parts->host))) return false;
  return true;
}

std::optional<VeltoServer> VeltoServer::make(std::string_view text) {
  const std::string_view trimmed = text::trimmed(text);
  if (trimmed.empty() || trimmed.size() > 4 * kLongestAddress + 8) return std::nullopt;
  if (text::characterCount(trimmed) > kLongestAddress) return std::nullopt;

  std::string address(trimmed);
  if (address.find("://") == std::string::npos) address.insert(0, "https://");

  const auto parts = splitURL(address);
  if (!parts) return std::nullopt;
  const std::string scheme = lowercasedASCII(parts->scheme);
  if (scheme != "https" && scheme != "http") return std::nullopt;
  if (!isValidHost(parts->host)) return std::nullopt;
  const std::string host = lowercasedASCII(parts->host);
  if (parts->hasUser || parts->hasQuery || parts->hasFragment) return std::nullopt;

  std::optional<int> port;
  if (parts->port && !parts->port->empty()) {
    port = readPort(*parts->port);
    if (!port) return std::nullopt;
  }

  std::string_view path = parts->path;
  while (path.ends_with('/')) path.remove_suffix(1);
  if (!path.empty() && lowercasedASCII(path) != "/integrations") return std::nullopt;

  std::string origin = scheme + "://" + host;
  if (port && *port != defaultPort(scheme)) origin += ":" + std::to_string(*port);
  if (!isOrigin(origin)) return std::nullopt;
  return VeltoServer(std::move(origin), true);
}

VeltoServer VeltoServer::fromOrigin(std::string origin) {
  const bool checked = isOrigin(origin);
  VELTO_PRE(checked, "a server is an origin");
  return VeltoServer(std::move(origin), checked);
}

const VeltoServer& VeltoServer::production() {
  static const VeltoServer server = fromOrigin(std::string(productionOrigin));
  return server;
}

std::string VeltoServer::url(std::string_view path, const std::vector<URLQueryItem>& query,
                             std::optional<std::string_view> fragment) const {
  if (!VELTO_PRE(path.starts_with('/') && !path.starts_with("//") &&
                     path.find_first_of("?#") == std::string_view::npos,
                 "a path on the server starts with one slash and carries no query")) {
    throw UnexpectedFailure();
  }
  const std::string encodedPath = percentEncodePath(path);
  bool dotSegment = false;
  for (std::size_t start = 1; start <= encodedPath.size();) {
    const auto end = std::min(encodedPath.find('/', start), encodedPath.size());
    if (isDotSegment(std::string_view(encodedPath).substr(start, end - start))) dotSegment = true;
    start = end + 1;
  }
  if (!VELTO_PRE(!dotSegment, "a path on the server has no dot segments")) {
    throw UnexpectedFailure();
  }
  if (!VELTO_PRE(isOrigin_, "a server is an origin")) throw UnexpectedFailure();
  VELTO_PRE(!fragment || isFragmentName(*fragment),
            "a fragment is a name of ASCII letters, digits, - and _");

  const std::string_view origin = bareOrigin(origin_);
  std::string result;
  result.reserve(origin.size() + encodedPath.size());
  result += origin;
  result += encodedPath;
  for (std::size_t i = 0; i < query.size(); ++i) {
    result += i == 0 ? '?' : '&';
    result += percentEncodeQueryComponent(query[i].name);
    if (query[i].value) {
      result += '=';
      result += percentEncodeQueryComponent(*query[i].value);
    }
  }
  if (fragment) {
    result += '#';
    result += percentEncodeFragment(*fragment);
  }

  // An origin's text ends with its authority (no path, query or fragment follows), so the
  // URL stays on this server when the origin's text is followed by "/" there.
  const bool sameServer = std::string_view(result).starts_with(origin) &&
                          result.size() > origin.size() && result[origin.size()] == '/';
  if (!VELTO_POST(sameServer, "the path stays on this server")) throw UnexpectedFailure();
  return result;
}

std::string VeltoServer::host() const {
  const auto parts = splitURL(origin_);
  if (!parts || parts->host.empty()) return origin_;
  std::string name(parts->host);
  if (parts->port) {
    if (const auto port = readPort(*parts->port)) name += ":" + std::to_string(*port);
  }
  return name;
}

std::string VeltoServer::integrations() const {
  std::string result(bareOrigin(origin_));
  result += "/integrations";
  const auto mine = splitURL(origin_);
  const auto built = splitURL(result);
  VELTO_POST((mine ? mine->host : std::string_view()) == (built ? built->host : std::string_view()),
             "Integrations is on the same origin");
  return result;
}

bool VeltoServer::isSecure() const noexcept { return origin_.starts_with("https:"); }

bool VeltoServer::isLoopback() const {
  const auto parts = splitURL(origin_);
  return isLoopbackHost(parts ? parts->host : std::string_view());
}

}  // namespace velto
