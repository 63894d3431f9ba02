// StreamCapLimits: what one cap still allows (its handle, title, expiry, turns left and
// operations), as the answer of velto_caps lists it, decoded under the exact member names.
//
// Not the cap itself nor any change to it.
#ifndef VELTO_CLIENT_WAITING_STREAM_CAP_LIMITS_H_
#define VELTO_CLIENT_WAITING_STREAM_CAP_LIMITS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/stored_form.h"

namespace velto {

// What one cap allows. A value; equality member by member.
struct StreamCapLimits {
  // One operation the cap allows.
  struct Operation {
    std::string op;
    std::optional<std::string> does;
    std::optional<std::string> category;

    friend bool operator==(const Operation&, const Operation&) = default;
  };

  // The most operations read; later ones are never read.
  static constexpr std::size_t maxOperations = 1000;

  std::string capId;
  std::optional<std::string> handle;
  std::optional<std::string> title;
  // As sent; not read as a time.
  std::optional<std::string> expiresAt;
  std::optional<std::int64_t> turnsLeft;
  std::optional<std::vector<Operation>> operations;

  friend bool operator==(const StreamCapLimits&, const StreamCapLimits&) = default;
};

VELTO_STORED_FIELDS(StreamCapLimits::Operation, op, does, category)
// The decoded form of a cap's limits: its members under exactly the names of its fields;
// "capId" required; "operations" cut to maxOperations before it is read.
template <>
struct StoredCoding<StreamCapLimits> {
  static StreamCapLimits decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_STREAM_CAP_LIMITS_H_
