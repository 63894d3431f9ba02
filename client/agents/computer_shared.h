// What one of the person's computers shares and lends, as the computer page shows it: the
// caps and shell it shares (ComputerShared, SharedCap) and the sandbox it lends
// (ComputerSandbox, SandboxLent), with their lenient readers.
//
// Not the computer page itself (computer_view.h) nor any change to what is shared. Readers
// never throw: an element that breaks a required rule is none.
#ifndef VELTO_CLIENT_AGENTS_COMPUTER_SHARED_H_
#define VELTO_CLIENT_AGENTS_COMPUTER_SHARED_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// A cap shared on a computer; identified by `capID`. A value; equality field by field.
struct SharedCap {
  // Trimmed, 1 to 64 characters.
  std::string capID;
  // Trimmed, 1 to 200 characters.
  std::string label;
  // Trimmed, 1 to 20 characters; "folder" when the server sent none.
  std::string kind;
  // At most 50, each trimmed, 1 to 1000 characters.
  std::vector<std::string> folders;

  // The kind of a cap the server did not name.
  static constexpr std::string_view defaultKind = "folder";

  // The cap of a JSON object with a "capId" and a "label"; none otherwise.
  [[nodiscard]] static std::optional<SharedCap> read(JSONValueRef json);

  // The identity: `capID`.
  [[nodiscard]] const std::string& id() const& { return capID; }
  const std::string& id() const&& = delete;  // would dangle

  friend bool operator==(const SharedCap&, const SharedCap&) = default;
};

// What a computer shares: caps and its shell. A value; equality field by field.
struct ComputerShared {
  // At most 200, in answer order.
  std::vector<SharedCap> caps;
  // Exactly "on" or "off" as sent, else "unknown".
  std::string shellState;
  // Trimmed, 1 to 500 characters; a fixed sentence when the server sent none.
  std::string shellWords;

  // The shell state the server did not say.
  static constexpr std::string_view unknownShell = "unknown";
  // The shell words the server did not say.
  static constexpr std::string_view unreadShell = "Velto couldn't read this just now.";

  // What a JSON object shares; none for any other value.
  [[nodiscard]] static std::optional<ComputerShared> read(JSONValueRef json);

  // The caps whose kind is not exactly "shell", in order.
  [[nodiscard]] std::vector<SharedCap> folders() const;

  friend bool operator==(const ComputerShared&, const ComputerShared&) = default;
};

// One lending of a computer's sandbox, with its limits; identified by `capID`. A value;
// equality field by field.
struct SandboxLent {
  // Trimmed, 1 to 64 characters.
  std::string capID;
  // Trimmed, 1 to 200 characters.
  std::string label;
  // 1 to 1024.
  std::int64_t cpus = 1;
  // Above 0, at most 1,000,000; fractions allowed.
  double memoryGB = 1;
  // 1 to 100,000.
  std::int64_t minutes = 1;
  // Above 0, at most 10,000,000.
  double diskGB = 1;
  // 1 to 100,000.
  std::int64_t runsPerHour = 1;
  bool asksFirst = false;
  // 0 to 100,000; 0 when the server sent none in range.
  std::int64_t people = 0;

  // The lending of a JSON object whose "capId", "label", "cpus", "memoryGb", "minutes",
  // "diskGb" and "runsPerHour" all read within their bounds; none otherwise.
  [[nodiscard]] static std::optional<SandboxLent> read(JSONValueRef json);

  // The identity: `capID`.
  [[nodiscard]] const std::string& id() const& { return capID; }
  const std::string& id() const&& = delete;  // would dangle

  friend bool operator==(const SandboxLent&, const SandboxLent&) = default;
};

// The sandbox a computer lends. A value; equality field by field.
struct ComputerSandbox {
  bool available = false;
  // Why it is not available: trimmed, 1 to 400 characters; always none when available.
  std::optional<std::string> why;
  // At most 200, in answer order.
  std::vector<SandboxLent> lent;

  // The sandbox of a JSON object; none for any other value.
  [[nodiscard]] static std::optional<ComputerSandbox> read(JSONValueRef json);

  friend bool operator==(const ComputerSandbox&, const ComputerSandbox&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_COMPUTER_SHARED_H_
