/*
 * Makes the verifier and challenge of a PKCE exchange with OpenSSL. verifier encodes fresh random
 * bytes, and challenge hashes that text; the verifier must be kept, since it can't be recovered
 * from the challenge.
 */
#include "client/account/pkce.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <span>
#include <stdexcept>

#include "client/core/base64.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

std::string base64URLUnpadded(const unsigned char* bytes, std::size_t size) {
  std::string text = base64Encode(std::span<const std::uint8_t>(bytes, size));
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // URLs give "+", "/" and "=" their own meaning, so two are swapped and padding is dropped: 32
    // bytes make 44 characters, 43 without the "=".
    if (c == '+') out.push_back('-');
    else if (c == '/') out.push_back('_');
    else if (c != '=') out.push_back(c);
  }
  return out;
}

std::string PKCE::verifier() {
  std::array<unsigned char, 32> bytes{};
  // Any result but 1 means the bytes aren't random; going on could yield a predictable verifier.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("the secure random generator failed");
  }
  std::string result = base64URLUnpadded(bytes.data(), bytes.size());
  VELTO_POST(text::characterCount(result) == 43, "a verifier of 43 characters");
  return result;
}

std::string PKCE::challenge(std::string_view verifier) {
  const auto length = text::characterCount(verifier);
  VELTO_PRE(length >= 43 && length <= 128, "a verifier of 43 to 128 characters");
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  // The hash covers the verifier's text, not the 32 bytes behind it, as the S256 method requires.
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
  std::string result = base64URLUnpadded(digest.data(), digest.size());
  VELTO_POST(text::characterCount(result) == 43, "a challenge of 43 characters");
  return result;
}

}  // namespace velto
