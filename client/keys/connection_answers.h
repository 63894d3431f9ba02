// The answers of connecting: a service connected through one of its ways
// (ServiceConnected), a server connected by its address from a form (ServerConnected), and
// an official server added by name (OfficialConnected), each with its sign-in page.
//
// Not the operations that send the forms (keys_api.h). Each is read strictly: "status" is
// required and a value of another JSON kind makes the whole answer unreadable.
#ifndef VELTO_CLIENT_KEYS_CONNECTION_ANSWERS_H_
#define VELTO_CLIENT_KEYS_CONNECTION_ANSWERS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/core/stored_form.h"
#include "client/keys/key_answers.h"

namespace velto {

// The answer of connecting a service through a way.
struct ServiceConnected {
  // "connected", "sign_in" or "account" (what KeysAPI::connect accepts).
  std::string status;
  std::optional<std::string> wayId;
  // The key made.
  std::optional<KeyAdded::Key> key;
  std::optional<std::string> account;
  std::optional<std::int64_t> count;
  // What `count` counts.
  std::optional<std::string> unit;
  std::optional<std::string> problem;
  // The address of the sign-in page.
  std::optional<std::string> url;
  std::optional<std::string> path;

  // The sign-in page: `url` when the status is exactly "sign_in" and `url` is a link the
  // host may open (webLink: https with a host); none otherwise.
  [[nodiscard]] std::optional<std::string> signInURL() const;

  friend bool operator==(const ServiceConnected&, const ServiceConnected&) = default;
};

// The answer of connecting a server by its address.
struct ServerConnected {
  // "connected" or "sign_in" (what KeysAPI::connect accepts).
  std::string status;
  std::optional<KeyAdded::Key> key;
  std::optional<std::int64_t> tools;
  std::optional<std::string> url;

  // As ServiceConnected::signInURL.
  [[nodiscard]] std::optional<std::string> signInURL() const;

  friend bool operator==(const ServerConnected&, const ServerConnected&) = default;
};

// The answer of adding an official server.
struct OfficialConnected {
  // "connected", "sign_in" or "web" (what KeysAPI::addOfficial accepts).
  std::string status;
  std::optional<std::string> url;
  std::optional<std::string> path;
  std::optional<std::string> message;

  // As ServiceConnected::signInURL.
  [[nodiscard]] std::optional<std::string> signInURL() const;

  friend bool operator==(const OfficialConnected&, const OfficialConnected&) = default;
};

VELTO_STORED_FIELDS(ServiceConnected, status, wayId, key, account, count, unit, problem, url, path)
VELTO_STORED_FIELDS(ServerConnected, status, key, tools, url)
VELTO_STORED_FIELDS(OfficialConnected, status, url, path, message)

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_CONNECTION_ANSWERS_H_
