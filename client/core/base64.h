// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks) for the byte buffers the
// client carries as text: photos and voice memos inside attachments.
//
// Not for base64url or for lenient input: decoding refuses anything but the exact standard
// form, so a text that decodes here is one the server and the client agree on byte for byte.
#ifndef VELTO_CLIENT_CORE_BASE64_H_
#define VELTO_CLIENT_CORE_BASE64_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// The client's byte buffer.
using Bytes = std::vector<std::uint8_t>;

// The standard base64 text of `bytes`: four characters for every started three bytes,
// padded with "=", no line breaks. The empty buffer gives the empty text.
[[nodiscard]] std::string base64Encode(std::span<const std::uint8_t> bytes);

// The bytes of a standard base64 text, or none when the text is not one. Strict: the length
// must be a multiple of four; every character must be in the alphabet, except one or two
// "=" at the very end; white space, line breaks and base64url letters are refused. The
// unused low bits of the last character before the padding are ignored, as the common
// decoders do. The empty text gives the empty buffer.
[[nodiscard]] std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_BASE64_H_
