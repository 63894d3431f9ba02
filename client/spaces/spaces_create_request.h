// SpacesCreateRequest: the space SpacesAPI::create makes, built with designated initialisers:
// `spaces.create({.name = "Garden", .key = key})`.
//
// Not the operation itself (SpacesAPI::create), whose comment says what each member means.
#ifndef VELTO_CLIENT_SPACES_SPACES_CREATE_REQUEST_H_
#define VELTO_CLIENT_SPACES_SPACES_CREATE_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>

namespace velto {

// The arguments of SpacesAPI::create, by name; `name` and `key` are required. A plain value.
struct SpacesCreateRequest {
  std::string name;
  std::optional<std::string> about = std::nullopt;
  std::optional<std::string> preset = std::nullopt;
  std::optional<std::string> draft = std::nullopt;
  std::optional<std::int64_t> draftVersion = std::nullopt;
  std::string key;
  std::optional<std::string> org = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_CREATE_REQUEST_H_
