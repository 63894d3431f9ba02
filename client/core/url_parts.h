// Splitting a URL text into its parts without resolving it against a base, percent-decoding
// a part, and reading the name=value items of a query or fragment. For readers of links the
// client did not build (scanned codes, links inside messages).
//
// Not for building URLs (VeltoServer and url_encoding.h) and not a validator of hosts or
// ports beyond their shape. Every function is pure, thread-safe and never throws.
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
struct URLParts {
  std::optional<std::string> scheme;
  std::optional<std::string> user;
  std::optional<std::string> password;
  std::optional<std::string> host;  // IPv6 literals keep their brackets
  std::string path;
  std::optional<std::string> query;     // after "?", which may be empty
  std::optional<std::string> fragment;  // after "#", which may be empty

  // Splits `text`: the fragment after the first "#", the query after the first "?", a
  // scheme before a ":" that comes before any "/", an authority after "//" up to the next
  // "/". None when the text holds a byte a URL cannot hold as written (space, control,
  // non-ASCII, one of "<>\"\\^`{|}"), a scheme that is not a letter followed by letters,
  // digits, "+", "-" or ".", an unclosed IPv6 bracket, or a port that is not digits.
  [[nodiscard]] static std::optional<URLParts> split(std::string_view text);
};

// `text` with every "%" escape decoded; none for a "%" not followed by two hex digits or a
// result that is not UTF-8. "+" stays "+".
[[nodiscard]] std::optional<std::string> percentDecoded(std::string_view text);

// The name=value items of a query or fragment, in order: split at "&", empty pieces
// dropped, each piece at its first "=" (no "=": no value). A name that does not decode
// stays as written; a value that does not decode is no value.
[[nodiscard]] std::vector<URLQueryItem> queryItems(std::string_view text);

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_URL_PARTS_H_
