// CallableCap: a cap the person's agents may call, as velto_caps lists it, decoded strictly
// with the exact camelCase keys, except its org badge, which never makes the answer
// unreadable.
//
// Not the cap limits of the activity stream (client/waiting/stream_cap_limits.h).
#ifndef VELTO_CLIENT_CAPS_CALLABLE_CAP_H_
#define VELTO_CLIENT_CAPS_CALLABLE_CAP_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/account/row_org.h"
#include "client/core/stored_form.h"

namespace velto {

// A cap that can be called. A value; equality member by member.
struct CallableCap {
  // The space a cap lives in.
  struct Space {
    std::string id;
    std::string name;
    friend bool operator==(const Space&, const Space&) = default;
  };
  // One thing the cap can do.
  struct Operation {
    std::string op;
    std::optional<std::string> does;
    std::optional<std::string> category;
    friend bool operator==(const Operation&, const Operation&) = default;
  };

  // The most operations read; later ones are never read.
  static constexpr std::size_t maxOperations = 200;

  std::optional<std::string> handle;
  std::string capId;
  std::optional<std::string> title;
  std::optional<std::string> from;
  std::optional<Space> space;
  std::optional<std::string> expiresAt;
  std::optional<std::int64_t> turnsLeft;
  std::optional<std::vector<Operation>> operations;
  // None when "org" is missing or null; otherwise present, holding no badge when the value
  // does not read as one.
  std::optional<RowOrgField> org;

  // The identity of the cap in a list.
  [[nodiscard]] const std::string& id() const& { return capId; }
  const std::string& id() const&& = delete;  // would dangle

  friend bool operator==(const CallableCap&, const CallableCap&) = default;
};
VELTO_STORED_FIELDS(CallableCap::Space, id, name)
VELTO_STORED_FIELDS(CallableCap::Operation, op, does, category)

// The decoding of a callable cap: every member by its exact key, "operations" cut to
// maxOperations before its elements are read, "org" never failing.
template <>
struct StoredCoding<CallableCap> {
  static CallableCap decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CALLABLE_CAP_H_
