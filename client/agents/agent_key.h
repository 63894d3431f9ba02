// AgentKey: one of the person's keys (a credential or a connection to an outside service) as
// the agent fleet sees it, and the answer of the keys tool.
//
// Not the keys area's own records (KeyRecord, KeySummary).
#ifndef VELTO_CLIENT_AGENTS_AGENT_KEY_H_
#define VELTO_CLIENT_AGENTS_AGENT_KEY_H_

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "client/core/stored_form.h"

namespace velto {

// One key, identified by its handle. Decoded through its stored form: "handle" is a
// required string; "name", "service", "account", "id" (its `keyId`) optional strings and
// "enabled" an optional boolean. A value; equality member by member.
struct AgentKey {
  std::string handle;
  std::optional<std::string> name;
  std::optional<std::string> service;
  std::optional<std::string> account;
  std::optional<std::string> keyId;  // "id"
  std::optional<bool> enabled;

  [[nodiscard]] const std::string& id() const& { return handle; }
  const std::string& id() const&& = delete;  // would dangle
  // `name` trimmed when not blank, else `service` trimmed when not blank, else the handle
  // as it stands.
  [[nodiscard]] std::string title() const;

  friend bool operator==(const AgentKey&, const AgentKey&) = default;
};

template <typename R = AgentKey>
constexpr auto veltoStoredFields(std::type_identity<AgentKey>) {
  return std::make_tuple(storedField("handle", &R::handle), storedField("name", &R::name),
                         storedField("service", &R::service),
                         storedField("account", &R::account), storedField("id", &R::keyId),
                         storedField("enabled", &R::enabled));
}

// The answer of the keys tool: "keys", required, its first maxKeys elements.
struct AgentKeyList {
  std::vector<AgentKey> keys;
  static constexpr std::size_t maxKeys = 1000;
  friend bool operator==(const AgentKeyList&, const AgentKeyList&) = default;
};

template <>
struct StoredCoding<AgentKeyList> {
  static AgentKeyList decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_KEY_H_
