// KeySummary: one key as the person's keys listing gives it (its handle, service, mark,
// capabilities, health, org badge and connection line), with KeyCapability, one thing a key
// lets an agent do.
//
// Not the key in full (key_record.h) nor the listing (client/agents/keys_listing.h).
#ifndef VELTO_CLIENT_KEYS_KEY_SUMMARY_H_
#define VELTO_CLIENT_KEYS_KEY_SUMMARY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "client/account/row_org.h"
#include "client/agents/key_connection.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/keys/service_summary.h"

namespace velto {

// One thing a key lets an agent do; identified by `op`. A value.
struct KeyCapability {
  // The operation's name.
  std::string op;
  std::optional<std::string> title;
  std::optional<std::string> description;
  // "write" marks an operation that changes things.
  std::optional<std::string> category;
  std::optional<std::string> does;
  // Read from "class": "sensitive" marks a sensitive operation.
  std::optional<std::string> kind;

  // The identity: `op`.
  [[nodiscard]] const std::string& id() const& { return op; }
  const std::string& id() const&& = delete;  // would dangle
  // Whether `category` is exactly "write".
  [[nodiscard]] bool changes() const { return category == "write"; }
  // Whether `kind` is exactly "sensitive".
  [[nodiscard]] bool sensitive() const { return kind == "sensitive"; }
  // The first non-empty piece of `op` split at "." ("mail.send" -> "mail", ".a.b" -> "a");
  // `op` itself when it has none ("", "..").
  [[nodiscard]] std::string namespaceName() const;

  friend bool operator==(const KeyCapability&, const KeyCapability&) = default;
};

// The answer form of a capability: "op" required; "title", "description", "category",
// "does" and "class" optional texts.
template <typename R = KeyCapability>
constexpr auto veltoStoredFields(std::type_identity<KeyCapability>) {
  return std::make_tuple(storedField("op", &R::op),
                         storedField("title", &R::title),
                         storedField("description", &R::description),
                         storedField("category", &R::category),
                         storedField("does", &R::does),
                         storedField("class", &R::kind));
}

// One key of the listing; identified by `handle`, the key's name in requests. A value;
// equal only when all fourteen fields are equal.
struct KeySummary {
  // The last check of a key, as sent.
  struct Health {
    std::optional<bool> ok;
    std::optional<std::string> checkedAt;
    std::optional<std::string> problem;

    friend bool operator==(const Health&, const Health&) = default;
  };

  std::string handle;
  std::optional<std::string> name;
  std::optional<std::string> service;
  std::optional<std::string> account;
  std::optional<std::vector<KeyCapability>> capabilities;
  std::optional<std::string> serviceID;
  std::optional<ServiceMark> mark;
  // How many tools the key gives; never negative.
  std::optional<std::int64_t> tools;
  std::optional<Health> health;
  std::optional<bool> enabled;
  std::optional<bool> testable;
  std::optional<RowOrg> org;
  std::optional<KeyConnection> connection;
  // How many caps use the key, at most 10,000.
  std::optional<std::int64_t> usedByCaps;

  // The identity: `handle`.
  [[nodiscard]] const std::string& id() const& { return handle; }
  const std::string& id() const&& = delete;  // would dangle

  friend bool operator==(const KeySummary&, const KeySummary&) = default;
};

// The answer form of a key summary. Strict: "handle" a required text, "name" and "account"
// optional texts, "capabilities" an optional list (up to 1,000) of capabilities. Lenient,
// never failing: "service" (a text, or an object's "title"), "serviceId" (a text, else the
// service object's "id"), "mark" (else the service object's; kept only with a "letter" of
// exactly one character), "tools" (a whole number, or a list's length), "health",
// "enabled", "testable" (booleans), "org" (RowOrg::read), "connection"
// (KeyConnection::read), "usedBy" (the length of its "caps" list, at most 10,000).
// A negative whole-number "tools" fails the reading (dataCorrupted): a count is not
// negative.
template <>
struct StoredCoding<KeySummary> {
  static KeySummary decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_KEY_SUMMARY_H_
