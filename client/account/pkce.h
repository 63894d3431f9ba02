// PKCE (RFC 7636, S256): the random verifier the Mac app keeps and the challenge it hands
// to the browser sign-in, so the code that comes back can be exchanged only by this app.
//
// Not a sender: SignInAPI carries the challenge and the verifier to the server.
#ifndef VELTO_CLIENT_ACCOUNT_PKCE_H_
#define VELTO_CLIENT_ACCOUNT_PKCE_H_

#include <string>
#include <string_view>

namespace velto {

// A caseless namespace of two static operations. Both return a value even when a check fails.
struct PKCE {
  // A fresh verifier: 32 random bytes from OpenSSL's secure generator in base64url without
  // padding (43 characters of A-Z, a-z, 0-9, "-", "_"). Throws std::runtime_error when the
  // generator fails. Postcondition "a verifier of 43 characters".
  [[nodiscard]] static std::string verifier();

  // The S256 challenge of `verifier`: base64url, unpadded, of the SHA-256 digest of its
  // UTF-8 bytes (43 characters). Precondition "a verifier of 43 to 128 characters" and
  // postcondition "a challenge of 43 characters", reported only.
  [[nodiscard]] static std::string challenge(std::string_view verifier);
};

// The unpadded base64url text of `size` bytes at `bytes`.
[[nodiscard]] std::string base64URLUnpadded(const unsigned char* bytes, std::size_t size);

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_PKCE_H_
