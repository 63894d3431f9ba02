// The grants a sign-in and a token renewal answer with, their readers, and the reading of
// the claims inside an access token (to learn its session and account, and to make sure a
// grant belongs to the device that asked for it).
//
// Not a token store and not a verifier of signatures or expiry: nothing here keeps, logs or
// shows a token, and the claims are read without checking the signature.
#ifndef VELTO_CLIENT_ACCOUNT_SIGN_IN_GRANT_H_
#define VELTO_CLIENT_ACCOUNT_SIGN_IN_GRANT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// The answer of every route that opens a session. A value record, equal field by field.
// The tokens are secrets of the session: never log, show or store them from here.
struct SignInGrant {
  std::string accessToken;                          // "access_token", required
  std::string refreshToken;                         // "refresh_token", required
  std::string deviceId;                             // "device_id", required
  std::string userId;                               // "user_id", required
  std::optional<std::string> agentId;               // "agent_id"
  std::int64_t expiresIn = 0;                       // "expires_in" (seconds), required
  std::optional<std::int64_t> installGeneration;    // "install_generation"
  std::optional<bool> recoveryRequired;             // "recovery_required"
  std::optional<std::string> reportToken;           // "report_token"
  std::optional<std::string> returnConversationId;  // "return_conversation_id"

  // Reads a grant from an answer body: a JSON object whose member names are taken in
  // snake_case or camelCase; members not listed are ignored. None when the text is not a
  // JSON object, a required member is missing, null or of the wrong type, or an optional
  // member has the wrong type. Whole numbers must be integral JSON numbers.
  [[nodiscard]] static std::optional<SignInGrant> decode(std::string_view json);

  // Whether this grant and its access token belong to the device `deviceID`: the id and
  // the grant's deviceId, userId and agentId (which must be present) read as UUIDs, the
  // token has claims with a "session_id" UUID, a "sub" equal to userId, a "device_id" equal
  // to `deviceID`, an "agent_id" equal to agentId (UUIDs compared by value), and no "aud".
  [[nodiscard]] bool matches(std::string_view deviceID) const;

  friend bool operator==(const SignInGrant&, const SignInGrant&) = default;
};

// The answer of a token renewal. A value record, equal field by field.
struct RenewedGrant {
  std::string accessToken;                        // "access_token", required
  std::string refreshToken;                       // "refresh_token", required
  std::int64_t expiresIn = 0;                     // "expires_in" (seconds), required
  std::optional<std::int64_t> installGeneration;  // "install_generation"
  std::optional<bool> recoveryRequired;           // "recovery_required"
  std::optional<std::string> reportToken;         // "report_token"

  // Reads a renewed grant as SignInGrant::decode reads a grant; none on the same faults.
  [[nodiscard]] static std::optional<RenewedGrant> decode(std::string_view json);

  friend bool operator==(const RenewedGrant&, const RenewedGrant&) = default;
};

// The readers of an access token's claims (the static members of SignInAPI forward here).
struct AccessTokenClaims {
  // The longest token read, in UTF-8 bytes.
  static constexpr std::size_t longestToken = 8192;

  // The claims of `token` as a JSON object, or none: a token over 8192 bytes, one that is
  // not three non-empty pieces joined by ".", a middle piece that is not base64url (padding
  // optional), or a payload that is not a JSON object. Signature and expiry are not read.
  [[nodiscard]] static std::optional<JSONValue::Object> claims(std::string_view token);
  // The claim "session_id" as a lower-case UUID text when it is a string UUID; else none.
  [[nodiscard]] static std::optional<std::string> sessionID(std::string_view token);
  // The claim "sub" lower-cased when it is a string UUID; else none.
  [[nodiscard]] static std::optional<std::string> accountID(std::string_view token);
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_SIGN_IN_GRANT_H_
