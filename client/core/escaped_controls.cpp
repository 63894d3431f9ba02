/*
 * Decodes the text in one pass, appending for each scalar an escape, U+FFFD or its original bytes.
 */
#include "client/core/escaped_controls.h"

#include "client/core/text.h"

namespace velto::text {

std::string escapedControls(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const DecodedScalar decoded = decodeScalar(text, at);
    if (isControl(decoded.scalar)) {
      out += "\\x";
      // Two digits are enough because controls end at U+009F: 0x85 gives 8, then 5.
      out += kHex[decoded.scalar >> 4];
      out += kHex[decoded.scalar & 0xF];
    } else if (decoded.scalar == 0xFFFD) {
      out += "\xEF\xBF\xBD";  // ill-formed bytes, or U+FFFD itself
    } else {
      out.append(text, at, decoded.length);
    }
    // Steps by the input bytes decoded, however many were appended.
    at += decoded.length;
  }
  return out;
}

}  // namespace velto::text
