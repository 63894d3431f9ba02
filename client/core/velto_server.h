// VeltoServer: the Core server a client talks to, named by its origin (scheme, host,
// port), read from text a person typed or the app stored, and the builder of every route
// URL of the client on that origin.
//
// Not an HTTP client and not a general URL parser: it holds and checks an origin and joins
// encoded paths onto it. Plain http is accepted only for a loopback host.
#ifndef VELTO_CLIENT_CORE_VELTO_SERVER_H_
#define VELTO_CLIENT_CORE_VELTO_SERVER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto {

// One query item of a URL: a name and an optional value ("flag" alone, or "name=value").
struct URLQueryItem {
  std::string name;
  std::optional<std::string> value;

  friend bool operator==(const URLQueryItem&, const URLQueryItem&) = default;
};

// A Core server named by its origin URL text: "https://" or, for a loopback host only,
// "http://", then a non-empty host (IPv6 literals in brackets) and an optional port; no
// user, password, query or fragment; a path that is empty or "/".
//
// A value: two servers are equal (and hash alike) when their origin texts are equal, so an
// origin without a path and the same origin with "/" are different servers.
// Thread safety: immutable; freely shared between threads. Copy cost: one short string.
// Whether the text is an origin is found once, when the server is made.
class VeltoServer {
 public:
  // The built-in production origin.
  static constexpr std::string_view productionOrigin = "https://core.velto.app";

  // Reads an address as a person types or pastes it, or none. The text is trimmed of white
  // space and newlines; empty or more than 2000 characters gives none. Without "://" it is
  // read as "https://" + text. The scheme (any case) must be https, or http with a loopback
  // host; the text must split as a URL (URLParts::split), so the host is one isURLHost
  // takes (a registered name, a dotted IPv4 address or a bracketed IPv6 address); a port
  // must be 1 to 65535. A user, password,
  // query or fragment gives none; so does a path other than "/integrations" (any case),
  // trailing slashes ignored. The origin keeps the lower-cased scheme and host and the port
  // only when it differs from the scheme's default (443, 80); it has no path.
  //   make(" Example.COM:443/ ")->origin() == "https://example.com"
  [[nodiscard]] static std::optional<VeltoServer> make(std::string_view text);

  // A server holding `origin` exactly as given, for a URL text that already is an origin.
  // Precondition "a server is an origin" (isOrigin): reported when broken, and the server
  // still holds the text (url() then refuses to build on it).
  [[nodiscard]] static VeltoServer fromOrigin(std::string origin);

  // The built-in production server, made once on first use.
  [[nodiscard]] static const VeltoServer& production();

  // The origin URL text.
  [[nodiscard]] const std::string& origin() const& noexcept { return origin_; }
  const std::string& origin() const&& = delete;  // would dangle

  // The URL of `path` on this server, with `query` in the order given (no "?" when empty)
  // and an optional `fragment`. The path is split at "/" and each segment is
  // percent-encoded (escapes already there are kept, see percentEncodePath); query names
  // and values are encoded with percentEncodeQueryComponent.
  // Throws `UnexpectedFailure` after reporting, and never falls back to another URL, when:
  //   "a path on the server starts with one slash and carries no query": the path does not
  //     start with "/", starts with "//", or holds "?" or "#";
  //   "a path on the server has no dot segments": a segment is "." or ".." (also encoded);
  //   "a server is an origin": the server holds a text that is not an origin.
  // A fragment that is empty or holds anything but ASCII letters, digits, "-" and "_" is
  // reported ("a fragment is a name of ASCII letters, digits, - and _") and used, encoded.
  [[nodiscard]] std::string url(std::string_view path, const std::vector<URLQueryItem>& query = {},
                                std::optional<std::string_view> fragment = std::nullopt) const;

  // The text that names the server in messages: the host (IPv6 in brackets), then ":" and
  // the port when the origin names one ("127.0.0.1:8443"). The whole origin text when it has
  // no host.
  [[nodiscard]] std::string host() const;
  // The same text as host().
  [[nodiscard]] std::string description() const { return host(); }

  // The URL of the server's integrations page: the origin with "/integrations".
  [[nodiscard]] std::string integrations() const;

  // Whether the scheme is exactly "https".
  [[nodiscard]] bool isSecure() const noexcept;
  // Whether the host is a loopback name (see isLoopbackHost).
  [[nodiscard]] bool isLoopback() const;

  // Whether `url` is an origin: scheme exactly "https" or "http" (lower case), http only
  // with a loopback host, a valid non-empty host, an optional port of 1 to 65535, no user
  // or password, a path empty or "/", no query and no fragment.
  [[nodiscard]] static bool isOrigin(std::string_view url);

  // Whether a host, as an origin holds it, is loopback: "localhost", a dotted IPv4 address
  // in 127.0.0.0/8, or "::1" / "[::1]". Compared exactly (hosts are lower-cased on reading).
  [[nodiscard]] static bool isLoopbackHost(std::string_view host);

  friend bool operator==(const VeltoServer& a, const VeltoServer& b) noexcept {
    return a.origin_ == b.origin_;
  }

 private:
  // `origin` with what isOrigin answered for it.
  VeltoServer(std::string origin, bool isOrigin) : origin_(std::move(origin)), isOrigin_(isOrigin) {}

  std::string origin_;
  // isOrigin(origin_).
  bool isOrigin_;
};

}  // namespace velto

template <>
struct std::hash<velto::VeltoServer> {
  std::size_t operator()(const velto::VeltoServer& server) const noexcept {
    return std::hash<std::string>{}(server.origin());
  }
};

#endif  // VELTO_CLIENT_CORE_VELTO_SERVER_H_
