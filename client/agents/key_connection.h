// The status line of one connection in the person's keys listing: its status in a few
// words with a tone (ConnectionStatus), what the person can do about it (ConnectionFix) and
// the line itself (KeyConnection), with their lenient readers.
//
// Not the computers of the listing (computer_connection.h) nor the listing
// (keys_listing.h). Readers never throw: what does not read is absent.
#ifndef VELTO_CLIENT_AGENTS_KEY_CONNECTION_H_
#define VELTO_CLIENT_AGENTS_KEY_CONNECTION_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// A connection's status in a few words, with a tone. A value; equality field by field.
struct ConnectionStatus {
  enum class Tone { ok, warn, bad, muted };

  // 1 to 60 characters.
  std::string words;
  Tone tone = Tone::muted;

  // Stores the arguments unchanged; precondition "a status is a few words" (1 to 60
  // characters) is reported when broken.
  ConnectionStatus(std::string words, Tone tone);

  // The status of a non-empty JSON object: "words" read as display text of at most 60
  // characters and "tone" a display text equal to a raw value (case counts); none when
  // either does not read.
  [[nodiscard]] static std::optional<ConnectionStatus> read(JSONValueRef json);

  friend bool operator==(const ConnectionStatus&, const ConnectionStatus&) = default;
};

template <>
struct RawValues<ConnectionStatus::Tone> {
  using T = ConnectionStatus::Tone;
  static constexpr std::array values{RawCase{T::ok, "ok"}, RawCase{T::warn, "warn"},
                                     RawCase{T::bad, "bad"}, RawCase{T::muted, "muted"}};
};

// What the person can do about a connection: words and, optionally, a page of Velto's site.
// A value; equality field by field.
struct ConnectionFix {
  // 1 to 60 characters.
  std::string words;
  // A path from the root of Velto's site, or none.
  std::optional<std::string> path;

  // Stores the arguments unchanged; preconditions "a fix is a few words" and "a path on
  // Velto's site" (absent, or beginning with "/") are reported when broken.
  ConnectionFix(std::string words, std::optional<std::string> path);

  // The fix of a non-empty JSON object whose "words" read as display text of at most 60
  // characters; none otherwise. "path" is kept when, trimmed, it is a path on Velto's site
  // (client/core/site_path.h) of at most 500 characters, else the fix has no path.
  [[nodiscard]] static std::optional<ConnectionFix> read(JSONValueRef json);

  friend bool operator==(const ConnectionFix&, const ConnectionFix&) = default;
};

// The status line of one key in the listing. A value; equality field by field.
struct KeyConnection {
  enum class Group { accounts, agents, computers };

  Group group = Group::accounts;
  // 1 to 200 characters.
  std::string name;
  // At most 300 characters; empty when the server sent none.
  std::string line;
  ConnectionStatus status;
  // At most 80 characters.
  std::optional<std::string> use;
  std::optional<ConnectionFix> fix;
  // At most 200 characters.
  std::optional<std::string> device;

  // Stores the arguments unchanged; precondition "a row is named" (name not empty) is
  // reported when broken.
  KeyConnection(Group group, std::string name, std::string line, ConnectionStatus status,
                std::optional<std::string> use, std::optional<ConnectionFix> fix,
                std::optional<std::string> device);

  // The line of a JSON object: "group" a display text equal to a raw value, "name" display
  // text of at most 200 characters and a "status" that reads are required (else none);
  // "line" display text cut to 300 characters (empty when absent), "use" kept when at most
  // 80 characters, "fix" as ConnectionFix::read, "device" kept when at most 200 characters.
  [[nodiscard]] static std::optional<KeyConnection> read(JSONValueRef json);

  friend bool operator==(const KeyConnection&, const KeyConnection&) = default;
};

template <>
struct RawValues<KeyConnection::Group> {
  using T = KeyConnection::Group;
  static constexpr std::array values{RawCase{T::accounts, "accounts"},
                                     RawCase{T::agents, "agents"},
                                     RawCase{T::computers, "computers"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_KEY_CONNECTION_H_
