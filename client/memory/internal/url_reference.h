// Reading a URL text by the generic syntax of RFC 3986 into the two parts the memory
// readers judge a link by: its scheme and its host. Internal to client/memory.
//
// Not a general URL type: nothing is resolved, normalised or percent-decoded, and the text a
// reader keeps is always the text it was given.
#ifndef VELTO_CLIENT_MEMORY_INTERNAL_URL_REFERENCE_H_
#define VELTO_CLIENT_MEMORY_INTERNAL_URL_REFERENCE_H_

#include <optional>
#include <string>
#include <string_view>

namespace velto::memory_internal {

// The parts of a URL reference, as written.
struct URLReference {
  // The scheme, when the text has one ("HTTPS" stays in its case).
  std::optional<std::string> scheme;
  // The host of the authority, when the text has an authority ("//" after the scheme); may
  // be empty ("file:///x").
  std::optional<std::string> host;
};

// The parts of `text` when it is a URI reference of RFC 3986 (an absolute URI or a relative
// reference); none when it holds a character a URI may not hold unescaped (a space, a
// non-ASCII byte, a control, "<", "\" and the like), a "%" not followed by two hexadecimal
// digits, a port that is not digits, or a first segment with ":" that is no scheme.
[[nodiscard]] std::optional<URLReference> readURLReference(std::string_view text);

}  // namespace velto::memory_internal

#endif  // VELTO_CLIENT_MEMORY_INTERNAL_URL_REFERENCE_H_
