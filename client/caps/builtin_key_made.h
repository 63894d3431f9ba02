// BuiltinKeyMade: what the server made for a built-in key request: the key's label, the link
// to send to the people it is for, and what the server lists as past its ceiling.
//
// Not the request (builtin_key_request.h) nor the call (builtin_keys_api.h).
#ifndef VELTO_CLIENT_CAPS_BUILTIN_KEY_MADE_H_
#define VELTO_CLIENT_CAPS_BUILTIN_KEY_MADE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// A built-in key the server made. A value; equality member by member.
struct BuiltinKeyMade {
  // The most "pastCeiling" entries read; the rest are cut before reading.
  static constexpr std::int64_t maxPastCeilingRead = 200;

  // Never empty.
  std::string label{};
  // The link to send; never empty, and one the host may open (CapLink).
  std::string url{};
  // The texts the server lists under "pastCeiling", in its order; may be empty.
  std::vector<std::string> pastCeiling{};

  // Reads an answer of velto_builtin_cap: an object whose "label" and "url" are non-empty
  // texts (as sent, not trimmed), the url one CapLink::opens takes; none otherwise.
  // "pastCeiling": its text elements, others skipped; empty when missing or not a list.
  [[nodiscard]] static std::optional<BuiltinKeyMade> read(JSONValueRef json);

  friend bool operator==(const BuiltinKeyMade&, const BuiltinKeyMade&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_BUILTIN_KEY_MADE_H_
