// StreamFilterFields: the ids and kind a StreamFilter is made from, built with designated
// initialisers: `StreamFilter({.capId = cap, .kind = "run"})`.
//
// Not the filter itself (stream_filter.h), which checks the ids it is given.
#ifndef VELTO_CLIENT_WAITING_STREAM_FILTER_FIELDS_H_
#define VELTO_CLIENT_WAITING_STREAM_FILTER_FIELDS_H_

#include <optional>
#include <string>

namespace velto {

// What to filter by; every member none unless given. A plain value.
struct StreamFilterFields {
  std::optional<std::string> capId = std::nullopt;
  std::optional<std::string> keyId = std::nullopt;
  std::optional<std::string> agentId = std::nullopt;
  std::optional<std::string> personId = std::nullopt;
  std::optional<std::string> spaceId = std::nullopt;
  // A kind word of the server; not tested.
  std::optional<std::string> kind = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_STREAM_FILTER_FIELDS_H_
