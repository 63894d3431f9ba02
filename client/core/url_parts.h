// The client's one URL reader: splitting a URL text into its parts by the generic syntax of
// RFC 3986 without resolving it against a base, the one rule for the hosts a URL may name,
// building a URL text back from parts, percent-decoding a part, and reading the name=value
// items of a query or fragment.
//
// Not for building URLs on the server (VeltoServer and url_encoding.h), and not the rule for
// which links the host may open (web_link.h). Every function is pure, thread-safe and never
// throws.
#ifndef VELTO_CLIENT_CORE_URL_PARTS_H_
#define VELTO_CLIENT_CORE_URL_PARTS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/velto_server.h"

namespace velto {

// The parts of a URL text as written (percent-encoding untouched): a part that the text
// does not have is none; an authority that is present but empty gives an empty host.
// A value; equality part by part.
struct URLParts {
  std::optional<std::string> scheme;    // without ":"
  std::optional<std::string> user;      // before ":" or "@" in the authority
  std::optional<std::string> password;  // between ":" and "@" in the authority
  std::optional<std::string> host;      // IPv6 literals keep their brackets
  std::optional<std::string> port;      // the digits after ":" (possibly empty)
  std::string path;
  std::optional<std::string> query;     // after "?", which may be empty
  std::optional<std::string> fragment;  // after "#", which may be empty

  // Splits `text` when the whole of it is a URI reference: the fragment after the first
  // "#", the query after the first "?", a scheme before a ":" that comes before any "/", an
  // authority after "//" up to the next "/". Each part holds only the characters it may
  // hold and "%" escapes of two hex digits (in the fragment, which never leaves the client,
  // a "%" may also stand alone). None for anything else: a space, a control or a non-ASCII
  // byte anywhere, "%zz" before the fragment, "1a:b" (no scheme and no path), an unclosed
  // "[", a port that is not digits, a host that isURLHost refuses.
  //   split("https://ex.com:8/a?b#c") -> scheme "https", host "ex.com", port "8", path "/a"
  [[nodiscard]] static std::optional<URLParts> split(std::string_view text);

  // The text of these parts: scheme ":", "//" and the authority when there is a host, the
  // path, "?" query, "#" fragment. None when they do not form a URL: a user, password or
  // port without a host, a password without a user, a path not beginning with "/" after an
  // authority, a path beginning with "//" without one, a ":" in the first segment of a path
  // without a scheme, or a part holding a character it may not hold.
  [[nodiscard]] std::optional<std::string> text() const;

  friend bool operator==(const URLParts&, const URLParts&) = default;
};

// Whether `host` is a host a URL may name, as written: a registered name (ASCII letters in
// any case, digits, "-" and "." in labels of 1 to 63 characters, at most 253 in all; an
// internationalised name only in its ASCII form), a dotted IPv4 address of four decimal
// parts of 0 to 255 without leading zeros, or a bracketed IPv6 address that inet_pton
// reads (no zone). A name whose last label is a number ("127.1", "0x7f.1", "2130706433") is
// read as an address by browsers, so it must be the four-part form. Nothing else: no
// control bytes, "%", "_", empty labels (also no final "."), or the empty text.
[[nodiscard]] bool isURLHost(std::string_view host);

// Whether `host` is a dotted IPv4 address of four decimal parts of 0 to 255 without leading
// zeros ("127.0.0.1"); its first part goes to `firstPart` when given.
[[nodiscard]] bool isDottedIPv4(std::string_view host, int* firstPart = nullptr);

// `text` with every "%" escape decoded; none for a "%" not followed by two hex digits or a
// result that is not UTF-8. "+" stays "+".
[[nodiscard]] std::optional<std::string> percentDecoded(std::string_view text);

// The name=value items of a query or fragment, in order: split at "&", empty pieces
// dropped, each piece at its first "=" (no "=": no value). A name that does not decode
// stays as written; a value that does not decode is no value.
[[nodiscard]] std::vector<URLQueryItem> queryItems(std::string_view text);

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_URL_PARTS_H_
