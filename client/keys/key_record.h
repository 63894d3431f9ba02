// KeyRecord: the full description of one key as the key view gives it (its adapter, state,
// what it remembers, the report of a computer's folder key), and KeyService, the closed list
// of services a key can be added for.
//
// Not the short form of the keys listing (key_summary.h) nor the key view around the record
// (key_answers.h).
#ifndef VELTO_CLIENT_KEYS_KEY_RECORD_H_
#define VELTO_CLIENT_KEYS_KEY_RECORD_H_

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/keys/key_local.h"
#include "contract/raw_value.h"

namespace velto {

// The services a key can be added for; the raw value is what an add sends as "service".
enum class KeyService {
  google,
  microsoft,
  dropbox,
  evernote,
  telegram,
  practice,
  webhook,
  local,
  officialMCP,
};

template <>
struct RawValues<KeyService> {
  using T = KeyService;
  static constexpr std::array values{
      RawCase{T::google, "google"},     RawCase{T::microsoft, "microsoft"},
      RawCase{T::dropbox, "dropbox"},   RawCase{T::evernote, "evernote"},
      RawCase{T::telegram, "telegram"}, RawCase{T::practice, "practice"},
      RawCase{T::webhook, "webhook"},   RawCase{T::local, "local"},
      RawCase{T::officialMCP, "official_mcp"}};
};

// One key in full. A value; equality field by field. Its text form (operator<<) names the
// key by id and handle only: `signing` never appears in it.
struct KeyRecord {
  // The key's state in words.
  struct Status {
    std::string kind;
    std::string words;

    friend bool operator==(const Status&, const Status&) = default;
  };

  std::string id;
  std::string handle;
  std::optional<std::string> name;
  std::string adapter;
  std::optional<std::string> service;
  std::optional<std::string> account;
  bool enabled = false;
  // A time as sent; not parsed.
  std::optional<std::string> createdAt;
  std::optional<bool> lastTestOk;
  std::optional<std::string> lastError;
  std::optional<Status> status;
  std::optional<std::string> problem;
  std::optional<std::vector<std::string>> remembering;
  // A time as sent; not parsed.
  std::optional<std::string> expiresAt;
  // The report of a computer's folder key, kept unread (see localReport).
  std::optional<JSONValue> local;
  std::optional<std::string> signing;

  // The report read leniently from `local` each time it is asked for; none without one.
  [[nodiscard]] std::optional<KeyLocal> localReport() const;

  friend bool operator==(const KeyRecord&, const KeyRecord&) = default;
};
VELTO_STORED_FIELDS(KeyRecord::Status, kind, words)

// "KeyRecord(id: <id>, handle: <handle>)".
std::ostream& operator<<(std::ostream& out, const KeyRecord& record);

// The answer form of a key: every key by its field's name; "id", "handle", "adapter" and
// "enabled" required; "remembering" read up to 1,000 texts; "local" any JSON value.
template <>
struct StoredCoding<KeyRecord> {
  static KeyRecord decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_KEY_RECORD_H_
