// WebAddress: an address reference split into its parts (scheme, user, host, port, path,
// query, fragment) as RFC 3986 reads it, and built back from parts; with the two rules the
// keys area puts on addresses: which links the host app may open, and which addresses a
// person may enter for a server or a webhook.
//
// Not a general URL library: it neither resolves references against a base nor normalises.
// Every function is pure, never throws and is safe on any thread.
#ifndef VELTO_CLIENT_KEYS_WEB_ADDRESS_H_
#define VELTO_CLIENT_KEYS_WEB_ADDRESS_H_

#include <optional>
#include <string>
#include <string_view>

namespace velto {

// The parts of one address reference, each as written (percent-escapes kept). A value;
// equality part by part.
struct WebAddress {
  // The scheme, without ":"; none for a relative reference.
  std::optional<std::string> scheme;
  // The user information before "@" in the authority, or none.
  std::optional<std::string> user;
  // The host: present exactly when the reference has an authority ("//"), possibly empty;
  // an IP literal keeps its brackets.
  std::optional<std::string> host;
  // The port's digits after ":" in the authority (possibly empty), or none.
  std::optional<std::string> port;
  // The path; empty, or beginning with "/" when there is an authority.
  std::string path;
  // The query without "?", or none.
  std::optional<std::string> query;
  // The fragment without "#", or none.
  std::optional<std::string> fragment;

  // The parts of `text` when the whole of it is an RFC 3986 URI reference: only the
  // characters each part allows, percent-escapes of two hex digits, a scheme of a letter
  // then letters, digits, "+", "-" and ".", a port of digits. None for anything else: a
  // space, a control character or a non-ASCII byte anywhere, "%zz", "a:b" where "a" could
  // not be a scheme ("1a:b"), an unclosed "[".
  //   parse("https://ex.com:8/a?b#c") -> scheme "https", host "ex.com", port "8", path "/a"
  [[nodiscard]] static std::optional<WebAddress> parse(std::string_view text);

  // The text of these parts: scheme ":", "//" and the authority when there is a host, the
  // path, "?" query, "#" fragment. None when they do not form an address: a user or port
  // without a host, a path not beginning with "/" after an authority, a path beginning
  // with "//" without one, or a part holding a character it does not allow.
  [[nodiscard]] std::optional<std::string> text() const;

  friend bool operator==(const WebAddress&, const WebAddress&) = default;
};

// `text` when the host app may open it: an absolute address whose scheme is exactly
// "https" and whose host is not empty. None for anything else ("http:", "HTTPS:", a path,
// "https:///x", text that is no address) and for no text.
[[nodiscard]] std::optional<std::string> webLink(std::optional<std::string_view> text);

// Whether `text` is an address a person may enter for a server or a webhook: it begins
// with "http://" or "https://" (scheme in any case), names a host (not empty, no white
// space) and holds no control character anywhere. Checked on the text as given.
[[nodiscard]] bool isEnteredServerAddress(std::string_view text);

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_WEB_ADDRESS_H_
