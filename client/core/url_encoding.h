// Percent-encoding of the pieces that go into a URL the client builds: one path segment, a
// whole path of segments, a query name or value, a fragment.
//
// Not a URL parser: VeltoServer reads origins, libcurl reads URLs. Every function is pure,
// works on bytes (UTF-8 is encoded byte by byte, hex in upper case) and never throws.
#ifndef VELTO_CLIENT_CORE_URL_ENCODING_H_
#define VELTO_CLIENT_CORE_URL_ENCODING_H_

#include <string>
#include <string_view>

namespace velto {

// `segment` as exactly one path segment: every byte other than an ASCII letter, digit, "-",
// ".", "_", "~", a sub-delimiter (!$&'()*+,;=), ":" or "@" is encoded, so "/", "?", "#",
// "%" and spaces never survive. Use it for ids and names put into a route:
//   "/api/v1/spaces/" + percentEncodePathSegment(id)
// "." and ".." stay as they are; VeltoServer::url refuses them as segments.
[[nodiscard]] std::string percentEncodePathSegment(std::string_view segment);

// A path of "/"-separated segments: each segment encoded as percentEncodePathSegment does,
// except that a "%" followed by two hex digits is kept as the escape it is (so segments
// encoded beforehand are not encoded twice). "/" separators stay.
[[nodiscard]] std::string percentEncodePath(std::string_view path);

// A query name or value: every byte other than an ASCII letter, digit, "-", ".", "_" or "~"
// is encoded, so "&", "=", "+", "#" and "%" in a value can never split or change the query.
[[nodiscard]] std::string percentEncodeQueryComponent(std::string_view text);

// A fragment: bytes a fragment may hold stay (letters, digits, "-._~", sub-delimiters,
// ":", "@", "/", "?"); every other byte, "%" and "#" included, is encoded.
[[nodiscard]] std::string percentEncodeFragment(std::string_view text);

// Whether an encoded path segment reads as "." or ".." once its escapes are decoded
// ("%2e", "%2E." and the like count as well).
[[nodiscard]] bool isDotSegment(std::string_view segment) noexcept;

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_URL_ENCODING_H_
