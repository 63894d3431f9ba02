// ComputerConnection: one of the person's computers as the keys listing shows it (device,
// name, status line, what it is used for, a page of Velto's site, the keys it holds), with
// its lenient reader and the reader of the listing's computers.
//
// Not the status line of a key (key_connection.h). Readers never throw.
#ifndef VELTO_CLIENT_AGENTS_COMPUTER_CONNECTION_H_
#define VELTO_CLIENT_AGENTS_COMPUTER_CONNECTION_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/key_connection.h"
#include "client/core/json_value.h"

namespace velto {

// One computer of the keys listing; identified by `device`. A value; equality field by
// field.
struct ComputerConnection {
  // 1 to 200 characters.
  std::string device;
  // 1 to 200 characters.
  std::string name;
  // At most 300 characters; empty when the server sent none.
  std::string line;
  ConnectionStatus status;
  // At most 80 characters; "Stays on it" when the server sent none that fits.
  std::string use;
  // A path on Velto's site of at most 500 characters, or none.
  std::optional<std::string> path;
  // Each at most 64 characters, each once.
  std::vector<std::string> keyIDs;

  // What a computer is used for when the server does not say.
  static constexpr std::string_view defaultUse = "Stays on it";

  // Stores the arguments unchanged; preconditions "a computer by its device and name"
  // (neither empty) and "each key once" (no key id twice) are reported when broken.
  ComputerConnection(std::string device, std::string name, std::string line,
                     ConnectionStatus status, std::string use, std::optional<std::string> path,
                     std::vector<std::string> keyIDs);

  // The computer of a JSON object whose "device" and "name" read as display texts of at
  // most 200 characters and whose "status" reads; none otherwise. Key ids: of the first
  // 200 elements of "keyIds", whole numbers give their digits and strings their trimmed
  // non-empty text, other elements are skipped; then ids over 64 characters and repeats are
  // dropped.
  [[nodiscard]] static std::optional<ComputerConnection> read(JSONValueRef json);

  // The computers of a listing: none when `json` is not an array; else its first 100
  // elements read with read(), unreadable ones skipped, the first of each device kept.
  [[nodiscard]] static std::optional<std::vector<ComputerConnection>> list(JSONValueRef json);

  friend bool operator==(const ComputerConnection&, const ComputerConnection&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_COMPUTER_CONNECTION_H_
