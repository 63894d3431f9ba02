/*
 * Turns address text into a server origin and builds URLs on that origin by joining encoded text.
 * The rules for an origin live in isOrigin(): make() rebuilds typed text from its lower-cased
 * parts and passes the result through it, while fromOrigin() keeps its text unchanged and stores
 * the answer. url() relies on that stored answer instead of splitting the origin again, and checks
 * the path both before and after encoding it. host(), integrations() and isLoopback() split the
 * held text on every call, so they also have to cope with text that is not an origin.
 */
#include "client/core/velto_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "client/core/text.h"
#include "client/core/url_encoding.h"
#include "client/core/url_parts.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

// The longest address a person may type, in characters, after trimming.
constexpr std::size_t kLongestAddress = 2000;

// A port of 1 to 65535 written in decimal digits only.
std::optional<int> readPort(std::string_view digits) {
  // Five digits at most keep the value within 99999, so the sum cannot overflow. Leading zeros
  // count towards the five: "00080" reads as 80, "000080" gives none.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return value;
}

// The IPv6 address inside "[...]", when the host is a bracketed IPv6 address (no zone id).
std::optional<in6_addr> bracketedIPv6(std::string_view host) {
  if (!host.starts_with('[') || !isURLHost(host)) return std::nullopt;
  // inet_pton needs a zero-terminated string, which a view does not promise, hence the copy.
  const std::string inner(host.substr(1, host.size() - 2));
  in6_addr address{};
  if (inet_pton(AF_INET6, inner.c_str(), &address) != 1) return std::nullopt;
  return address;
}

// Whether `parts` name a server and nothing more: a scheme, a host that is not empty, no
// user, password, query or fragment. The scheme and path are the callers' to judge.
bool isServerAddress(const URLParts& parts) {
  return parts.scheme && parts.host && !parts.host->empty() && !parts.user && !parts.password &&
         !parts.query && !parts.fragment;
}

std::string lowercasedASCII(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only A to Z change, whatever the locale; bytes of non-ASCII characters pass through
    // untouched.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Expects a lower-cased scheme already known to be http or https, since everything but "http" gets
// 443.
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
  // One slash is enough, because isOrigin() accepts no path longer than "/".
  if (origin.ends_with('/')) origin.remove_suffix(1);
  return origin;
}

}  // namespace

bool VeltoServer::isLoopbackHost(std::string_view host) {
  if (host == "localhost") return true;
  int first = 0;
  if (isDottedIPv4(host, &first)) return first == 127;
  // Brackets are added when absent, so "::1" and "[::1]" go through the same parser.
  const std::string bracketed =
      host.starts_with('[') ? std::string(host) : std::string("[").append(host).append("]");
  if (const auto address = bracketedIPv6(bracketed)) {
    // Comparing the parsed bytes rather than the text lets a longer spelling such as
    // "[0:0:0:0:0:0:0:1]" match too.
    return std::memcmp(&*address, &in6addr_loopback, sizeof(in6_addr)) == 0;
  }
  return false;
}

bool VeltoServer::isOrigin(std::string_view url) {
  const auto parts = URLParts::split(url);
  if (!parts || !isServerAddress(*parts)) return false;
  if (parts->scheme != "https" && parts->scheme != "http") return false;
  if (parts->port && !readPort(*parts->port)) return false;
  if (!parts->path.empty() && parts->path != "/") return false;
  // Plain http would carry bearer tokens in clear: only a loopback host may use it.
  if (parts->scheme == "http" && !isLoopbackHost(lowercasedASCII(*parts->host))) return false;
  return true;
}

std::optional<VeltoServer> VeltoServer::make(std::string_view text) {
  const std::string_view trimmed = text::trimmed(text);
  // The byte limit, 8008, comes first so that the character count below only runs on text of
  // bounded size.
  if (trimmed.empty() || trimmed.size() > 4 * kLongestAddress + 8) return std::nullopt;
  if (text::characterCount(trimmed) > kLongestAddress) return std::nullopt;

  std::string address(trimmed);
  // The scheme must be in place before the split, because isServerAddress() refuses an address
  // without one.
  if (address.find("://") == std::string::npos) address.insert(0, "https://");

  const auto parts = URLParts::split(address);
  if (!parts || !isServerAddress(*parts)) return std::nullopt;
  const std::string scheme = lowercasedASCII(*parts->scheme);
  if (scheme != "https" && scheme != "http") return std::nullopt;
  const std::string host = lowercasedASCII(*parts->host);

  std::optional<int> port;
  if (parts->port && !parts->port->empty()) {
    port = readPort(*parts->port);
    if (!port) return std::nullopt;
  }

  std::string_view path = parts->path;
  while (path.ends_with('/')) path.remove_suffix(1);
  if (!path.empty() && lowercasedASCII(path) != "/integrations") return std::nullopt;

  std::string origin = scheme + "://" + host;
  // Leaving out the default port makes "example.com" and "example.com:443" equal servers, as
  // equality compares the texts.
  if (port && *port != defaultPort(scheme)) origin.append(":").append(std::to_string(*port));
  if (!isOrigin(origin)) return std::nullopt;
  return VeltoServer(std::move(origin), true);
}

VeltoServer VeltoServer::fromOrigin(std::string origin) {
  // Must be worked out before the text is moved into the server.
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
                     (text::offsetOfFirst<'?', '#'>(path) == path.size()),
                 "a path on the server starts with one slash and carries no query")) {
    throw UnexpectedFailure();
  }
  // Dot segments are looked for in the encoded path, the text that really goes into the URL. For
  // "/a/../b" the loop tests "a", ".." and "b"; it stops at the last segment before remove_prefix
  // could step past the end.
  const std::string encodedPath = percentEncodePath(path);
  bool dotSegment = false;
  for (std::string_view rest = std::string_view(encodedPath).substr(1);;) {
    const std::size_t end = text::offsetOfFirst<'/'>(rest);
    if (isDotSegment(rest.substr(0, end))) dotSegment = true;
    if (end == rest.size()) break;
    rest.remove_prefix(end + 1);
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
    // A missing value and an empty one differ: "flag" without a value is written "flag", with an
    // empty value "flag=".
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
  const auto parts = URLParts::split(origin_);
  if (!parts || !parts->host || parts->host->empty()) return origin_;
  std::string name(*parts->host);
  if (parts->port) {
    // The port is written back from its number, so "0443" shows as "443"; one that readPort()
    // refuses is left out.
    if (const auto port = readPort(*parts->port)) name.append(":").append(std::to_string(*port));
  }
  return name;
}

std::string VeltoServer::integrations() const {
  std::string result(bareOrigin(origin_));
  result += "/integrations";
  const auto mine = URLParts::split(origin_);
  const auto built = URLParts::split(result);
  // Text that does not split counts as having no host, so two such texts compare equal here.
  VELTO_POST((mine ? mine->host : std::nullopt) == (built ? built->host : std::nullopt),
             "Integrations is on the same origin");
  return result;
}

bool VeltoServer::isSecure() const noexcept { return origin_.starts_with("https:"); }

bool VeltoServer::isLoopback() const {
  const auto parts = URLParts::split(origin_);
  // With no host the empty view is passed on, which matches none of the loopback forms and gives
  // false.
  return isLoopbackHost(parts && parts->host ? *parts->host : std::string_view());
}

}  // namespace velto
