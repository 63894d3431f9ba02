// PublicCapAddress: the public address under which one of the person's caps is published in
// an org, with its call limits, as velto_org_show lists it, decoded strictly with the exact
// camelCase keys.
//
// Not publishing itself (cap_publish.h).
#ifndef VELTO_CLIENT_CAPS_PUBLIC_CAP_ADDRESS_H_
#define VELTO_CLIENT_CAPS_PUBLIC_CAP_ADDRESS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/stored_form.h"

namespace velto {

// A published cap's address. Texts are as the server sent them, except `url`, which the
// operations keep only when the host may open it (CapLink). A value; equality member by
// member.
struct PublicCapAddress {
  // Calls allowed per caller and in all, per hour and per day.
  struct Limits {
    std::optional<std::int64_t> perCallerHour;
    std::optional<std::int64_t> perCallerDay;
    std::optional<std::int64_t> perHour;
    std::optional<std::int64_t> perDay;
    friend bool operator==(const Limits&, const Limits&) = default;
  };

  // The most tags read; later ones are never read.
  static constexpr std::size_t maxTags = 100;

  std::string id;
  std::string name;
  std::optional<std::string> url;
  std::optional<std::string> orgName;
  std::optional<std::string> publicName;
  std::string capId;
  std::optional<std::string> title;
  std::optional<std::vector<std::string>> tags;
  std::optional<Limits> limits;
  std::optional<bool> askWrites;
  std::string status;
  std::optional<std::string> problem;
  std::optional<bool> mayUnpublish;

  // The address to show: `url` when present, else "@" + (`publicName` or "?") + "/" + `name`.
  //   {name "notes", publicName "acme"} -> "@acme/notes"
  [[nodiscard]] std::string address() const;

  friend bool operator==(const PublicCapAddress&, const PublicCapAddress&) = default;
};
VELTO_STORED_FIELDS(PublicCapAddress::Limits, perCallerHour, perCallerDay, perHour, perDay)

// The decoding of an address: every member by its exact key, "tags" cut to maxTags before its
// elements are read.
template <>
struct StoredCoding<PublicCapAddress> {
  static PublicCapAddress decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_PUBLIC_CAP_ADDRESS_H_
