// The answers of the key tools: the key view (KeyDetail), the key just added (KeyAdded), a
// server connected by its address (KeyConnected), the servers found by a search
// (FoundServers), what removing a key would stop (KeyUse), a removal (KeyRemoved), a
// refresh (KeyRefreshed), an update (KeyUpdated) and a key's answer to a question
// (KeyAnswer); and the words that choose what a search or a refresh covers.
//
// Not the operations that ask for them (keys_api.h). Every record is read strictly: a
// missing required key or a value of another JSON kind makes the whole answer unreadable.
#ifndef VELTO_CLIENT_KEYS_KEY_ANSWERS_H_
#define VELTO_CLIENT_KEYS_KEY_ANSWERS_H_

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "client/account/row_org.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/keys/key_change.h"
#include "client/keys/key_record.h"
#include "contract/raw_value.h"

namespace velto {

// Which part of the server search to run; sent as "part".
enum class FindPart { official, registry };

// What a refresh does; sent as "what".
enum class KeyRefresh { check, selftest, tools, memory };

template <>
struct RawValues<FindPart> {
  static constexpr std::array values{RawCase{FindPart::official, "official"},
                                     RawCase{FindPart::registry, "registry"}};
};

template <>
struct RawValues<KeyRefresh> {
  static constexpr std::array values{
      RawCase{KeyRefresh::check, "check"}, RawCase{KeyRefresh::selftest, "selftest"},
      RawCase{KeyRefresh::tools, "tools"}, RawCase{KeyRefresh::memory, "memory"}};
};

// The key view (the answer of velto_key_show). A value; equality field by field. Its text
// form names the key by id and handle only.
struct KeyDetail {
  KeyRecord key;
  // Kept unread.
  std::optional<JSONValue> connector;
  std::optional<std::vector<JSONValue>> notes;
  std::optional<std::vector<JSONValue>> makers;
  // Kept unread.
  std::optional<std::vector<JSONValue>> observations;

  // The notes that read as KeyNote::read does, in order; empty without "notes".
  [[nodiscard]] std::vector<KeyNote> keyNotes() const;
  // The "userId" texts of the makers that are objects with one, in order.
  [[nodiscard]] std::vector<std::string> makerIDs() const;

  friend bool operator==(const KeyDetail&, const KeyDetail&) = default;
};

// "KeyDetail(KeyRecord(id: <id>, handle: <handle>))".
std::ostream& operator<<(std::ostream& out, const KeyDetail& detail);

// The answer of an add: a page to finish on, or the key made, with its org badge.
struct KeyAdded {
  // The key made.
  struct Key {
    std::string id;
    std::string handle;
    std::optional<std::string> name;

    friend bool operator==(const Key&, const Key&) = default;
  };

  std::optional<std::string> openUrl;
  std::optional<Key> key;
  std::optional<RowOrgField> org;

  // `openUrl` as a link the host may open (webLink: https with a host); none otherwise.
  [[nodiscard]] std::optional<std::string> openURL() const;

  friend bool operator==(const KeyAdded&, const KeyAdded&) = default;
};

// The answer of velto_connect: a server of the Model Context Protocol connected by its
// address.
struct KeyConnected {
  // The key the connection made.
  struct Key {
    std::string handle;
    std::optional<std::string> title;
    std::optional<std::int64_t> tools;

    friend bool operator==(const Key&, const Key&) = default;
  };

  // The server's word for the outcome, as sent.
  std::string status;
  std::optional<Key> key;
  std::optional<std::string> signInUrl;
  std::optional<std::string> finishUrl;
  std::optional<std::string> message;
  std::optional<RowOrgField> org;

  // The page to open: from `signInUrl` when present, else from `finishUrl`; none when the
  // chosen text is not a link the host may open (a bad sign-in address does not fall back).
  [[nodiscard]] std::optional<std::string> openURL() const;

  friend bool operator==(const KeyConnected&, const KeyConnected&) = default;
};

// One server found by a search; identified by `url`.
struct FoundServer {
  std::optional<std::string> title;
  std::string url;
  std::optional<std::string> description;
  std::optional<std::string> registryName;
  std::optional<std::string> signIn;
  std::optional<std::string> note;

  [[nodiscard]] const std::string& id() const& { return url; }
  const std::string& id() const&& = delete;  // would dangle

  friend bool operator==(const FoundServer&, const FoundServer&) = default;
};

// The answer of velto_find_mcp.
struct FoundServers {
  std::vector<FoundServer> official;
  std::vector<FoundServer> registry;
  std::optional<std::string> note;
  std::optional<std::string> registryStatus;

  // Whether `registryStatus` is exactly "pending".
  [[nodiscard]] bool registryPending() const { return registryStatus == "pending"; }
  // The official servers then the registry's, the first of each url kept.
  [[nodiscard]] std::vector<FoundServer> all() const;

  friend bool operator==(const FoundServers&, const FoundServers&) = default;
};

// One thing that uses a key and would stop if the key were removed; identified by `id`.
struct KeyUse {
  std::string kind;
  std::string id;
  std::optional<std::string> label;
  std::optional<std::string> title;
  std::optional<std::string> name;

  // The text to show: `label`, else `title`, else `name`, else `id` (a present empty text
  // is chosen like any other).
  [[nodiscard]] const std::string& words() const&;
  const std::string& words() const&& = delete;  // would dangle

  friend bool operator==(const KeyUse&, const KeyUse&) = default;
};

// The answer of a confirmed removal.
struct KeyRemoved {
  bool removed = false;
  // How many caps were revoked.
  std::optional<std::int64_t> revokedCaps;

  friend bool operator==(const KeyRemoved&, const KeyRemoved&) = default;
};

// The answer of velto_key_refresh: its "result", kept as sent (not null). The readers below
// look into it when it is an object and give none (false) otherwise.
struct KeyRefreshed {
  JSONValue result;

  // "ok" when a boolean.
  [[nodiscard]] std::optional<bool> ok() const;
  // "message" when a non-empty string, as sent.
  [[nodiscard]] std::optional<std::string> message() const;
  // "technicalError" when a non-empty string, as sent.
  [[nodiscard]] std::optional<std::string> technicalError() const;
  // Whether "canFixWithAssistant" is the boolean true.
  [[nodiscard]] bool canFixWithAssistant() const;
  // "openUrl" as a link the host may open (webLink), or none.
  [[nodiscard]] std::optional<std::string> openURL() const;

  friend bool operator==(const KeyRefreshed&, const KeyRefreshed&) = default;
};

// The answer of velto_key_update.
struct KeyUpdated {
  // The key as it stands after the update.
  struct Key {
    std::string id;
    std::string handle;
    std::optional<std::string> name;
    bool enabled = false;
    // What the key remembers, in the server's form.
    std::optional<JSONValue> remember;

    friend bool operator==(const Key&, const Key&) = default;
  };

  Key key;
  std::optional<std::string> openUrl;

  // `openUrl` as a link the host may open (webLink), or none.
  [[nodiscard]] std::optional<std::string> openURL() const;

  friend bool operator==(const KeyUpdated&, const KeyUpdated&) = default;
};

// A key's answer to a question (velto_ask).
struct KeyAnswer {
  // As sent, not trimmed.
  std::string answer;
  std::optional<std::string> answeredBy;
  std::optional<std::string> key;

  friend bool operator==(const KeyAnswer&, const KeyAnswer&) = default;
};

VELTO_STORED_FIELDS(KeyAdded::Key, id, handle, name)
VELTO_STORED_FIELDS(KeyAdded, openUrl, key, org)
VELTO_STORED_FIELDS(KeyConnected::Key, handle, title, tools)
VELTO_STORED_FIELDS(KeyConnected, status, key, signInUrl, finishUrl, message, org)
VELTO_STORED_FIELDS(FoundServer, title, url, description, registryName, signIn, note)
VELTO_STORED_FIELDS(KeyUse, kind, id, label, title, name)
VELTO_STORED_FIELDS(KeyRemoved, removed, revokedCaps)
VELTO_STORED_FIELDS(KeyUpdated::Key, id, handle, name, enabled, remember)
VELTO_STORED_FIELDS(KeyUpdated, key, openUrl)
VELTO_STORED_FIELDS(KeyAnswer, answer, answeredBy, key)

// Answer forms with bounds or rules of their own: the key view ("key" required; the lists
// read up to 1,000 elements), the search ("official" and "registry" required, up to 1,000
// each) and the refresh ("result" required and not null).
template <>
struct StoredCoding<KeyDetail> {
  static KeyDetail decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<FoundServers> {
  static FoundServers decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<KeyRefreshed> {
  static KeyRefreshed decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_KEY_ANSWERS_H_
