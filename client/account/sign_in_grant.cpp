/*
 * Turns sign-in and renewal answers into grant records, and reads the claims in an access token's
 * middle piece. Both decoders pull members one after another through a reader that remembers its
 * first failure, so they check for failure once, at the end. The grant check then compares the ids
 * in the answer with those in the token's claims and with the device that asked. Nothing is kept
 * between calls, and every refusal comes back as none or false.
 */
#include "client/account/sign_in_grant.h"

#include <string>
#include <vector>

#include "client/core/base64.h"
#include "client/core/id_checks.h"

namespace velto {
namespace {

// The members of a camel-cased answer object, read strictly: a wrong type fails the whole
// reading, a missing or null optional member is none.
class StrictReader {
 public:
  // Keys are camel-cased once here, so "refresh_token" and "refreshToken" are both found under
  // "refreshToken". Text that is not a JSON object leaves value_ unset and the reader failed from
  // the start.
  explicit StrictReader(std::string_view json) {
    auto parsed = JSONValue::tryParse(json);
    if (parsed && parsed->object() != nullptr) value_ = parsed->camelCasingKeys();
    else failed_ = true;
  }

  [[nodiscard]] bool failed() const { return failed_; }

  // On failure this still returns an empty string, so a result means nothing until failed() has
  // been checked.
  std::string text(std::string_view key) {
    auto found = optionalText(key);
    if (!found) failed_ = true;
    return found.value_or(std::string());
  }
  std::optional<std::string> optionalText(std::string_view key) {
    const JSONValue* member = find(key);
    if (member == nullptr) return std::nullopt;
    auto string = member->string();
    if (!string) {
      // The member is present but not text. That fails the whole reading, whereas an absent or
      // null one returned none above without failing.
      failed_ = true;
      return std::nullopt;
    }
    return std::string(*string);
  }
  std::int64_t whole(std::string_view key) {
    auto found = optionalWhole(key);
    if (!found) failed_ = true;
    return found.value_or(0);
  }
  std::optional<std::int64_t> optionalWhole(std::string_view key) {
    const JSONValue* member = find(key);
    if (member == nullptr) return std::nullopt;
    auto number = member->intValue();
    if (!number) failed_ = true;
    return number;
  }
  std::optional<bool> optionalBool(std::string_view key) {
    const JSONValue* member = find(key);
    if (member == nullptr) return std::nullopt;
    auto flag = member->boolValue();
    if (!flag) failed_ = true;
    return flag;
  }

 private:
  // The member under `key`, or nullptr when it is missing or null.
  const JSONValue* find(std::string_view key) const {
    // This guard must come first: after a failed construction value_ holds no object, and the
    // dereference below would be invalid. It also makes every read after a failure yield none.
    if (failed_) return nullptr;
    const JSONValue* member = value_.object()->find(key);
    return member == nullptr || member->isNull() ? nullptr : member;
  }

  JSONValue value_;
  bool failed_ = false;
};

// Whether `a` and `b` both read as UUIDs naming the same one.
bool sameUUID(std::string_view a, std::string_view b) {
  // Both sides must read as UUIDs, so two unreadable ids never count as equal.
  auto left = lowercasedUUID(a);
  auto right = lowercasedUUID(b);
  return left && right && *left == *right;
}

// The string claim `name`, or none.
std::optional<std::string_view> stringClaim(const JSONValue::Object& claims, std::string_view name) {
  // The result is a view into the claims, so they must outlive it.
  const JSONValue* member = claims.find(name);
  return member == nullptr ? std::nullopt : member->string();
}

}  // namespace

// Only presence and type are checked, so an empty token or a zero expiresIn still decodes.
std::optional<SignInGrant> SignInGrant::decode(std::string_view json) {
  StrictReader reader(json);
  SignInGrant grant;
  grant.accessToken = reader.text("accessToken");
  grant.refreshToken = reader.text("refreshToken");
  grant.deviceId = reader.text("deviceId");
  grant.userId = reader.text("userId");
  grant.agentId = reader.optionalText("agentId");
  grant.expiresIn = reader.whole("expiresIn");
  grant.installGeneration = reader.optionalWhole("installGeneration");
  grant.recoveryRequired = reader.optionalBool("recoveryRequired");
  grant.reportToken = reader.optionalText("reportToken");
  grant.returnConversationId = reader.optionalText("returnConversationId");
  if (reader.failed()) return std::nullopt;
  return grant;
}

std::optional<RenewedGrant> RenewedGrant::decode(std::string_view json) {
  StrictReader reader(json);
  RenewedGrant grant;
  grant.accessToken = reader.text("accessToken");
  grant.refreshToken = reader.text("refreshToken");
  grant.expiresIn = reader.whole("expiresIn");
  grant.installGeneration = reader.optionalWhole("installGeneration");
  grant.recoveryRequired = reader.optionalBool("recoveryRequired");
  grant.reportToken = reader.optionalText("reportToken");
  if (reader.failed()) return std::nullopt;
  return grant;
}

bool SignInGrant::matches(std::string_view deviceID) const {
  if (!isUUIDString(deviceID) || !sameUUID(deviceId, deviceID)) return false;
  // agentId is optional in the answer but required here; checking it first makes the later
  // dereference valid.
  if (!isUUIDString(userId) || !agentId || !isUUIDString(*agentId)) return false;
  const auto claims = AccessTokenClaims::claims(accessToken);
  if (!claims) return false;
  const auto session = stringClaim(*claims, "session_id");
  if (!session || !isUUIDString(*session)) return false;
  const auto subject = stringClaim(*claims, "sub");
  if (!subject || !sameUUID(*subject, userId)) return false;
  const auto device = stringClaim(*claims, "device_id");
  if (!device || !sameUUID(*device, deviceID)) return false;
  const auto agent = stringClaim(*claims, "agent_id");
  if (!agent || !sameUUID(*agent, *agentId)) return false;
  // A token carrying an "aud" claim is refused even when every id agrees.
  return !claims->contains("aud");
}

std::optional<JSONValue::Object> AccessTokenClaims::claims(std::string_view token) {
  if (token.size() > longestToken) return std::nullopt;
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const auto dot = token.find('.', start);
    // With no further dot the piece runs to the end: "a.b.c" gives three pieces, and "a.b." gives
    // a third, empty one that is refused below.
    pieces.push_back(token.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (pieces.size() != 3) return std::nullopt;
  for (auto piece : pieces) {
    if (piece.empty()) return std::nullopt;
  }
  // Copied because it is rewritten from the base64url to the standard alphabet, then padded to a
  // multiple of four: six characters gain "==", seven gain "=".
  std::string payload(pieces[1]);
  for (char& c : payload) {
    if (c == '-') c = '+';
    else if (c == '_') c = '/';
  }
  while (payload.size() % 4 != 0) payload.push_back('=');
  const auto bytes = base64Decode(payload);
  if (!bytes) return std::nullopt;
  auto parsed = JSONValue::tryParse(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!parsed || parsed->object() == nullptr) return std::nullopt;
  return std::move(*parsed->object());
}

std::optional<std::string> AccessTokenClaims::sessionID(std::string_view token) {
  const auto found = claims(token);
  if (!found) return std::nullopt;
  const auto session = stringClaim(*found, "session_id");
  // A claim that is text but not a UUID ends as none here.
  return session ? lowercasedUUID(*session) : std::nullopt;
}

std::optional<std::string> AccessTokenClaims::accountID(std::string_view token) {
  const auto found = claims(token);
  if (!found) return std::nullopt;
  const auto subject = stringClaim(*found, "sub");
  return subject ? lowercasedUUID(*subject) : std::nullopt;
}

}  // namespace velto
