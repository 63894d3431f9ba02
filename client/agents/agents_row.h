// AgentsRow: one row of the agents page or of a computer page (a job, an app or connection,
// a program, a phone, a computer's command-line connection, ...), with the small records it
// is made of (LastUse, RowKind, AgentsRowFix, RowComputer, RowReach, RowActions,
// RowMember) and their lenient readers.
//
// Not the page (agents_overview.h) nor a computer's page (computer_view.h). Readers never
// throw: what does not read is absent, skipped or takes its stated default.
#ifndef VELTO_CLIENT_AGENTS_AGENTS_ROW_H_
#define VELTO_CLIENT_AGENTS_AGENTS_ROW_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/status_words.h"
#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// When a thing was last used, in the server's words. A value; equality field by field.
struct LastUse {
  // Trimmed, at most 64 characters; kept as text.
  std::optional<std::string> at;
  // Trimmed, at most 20 characters.
  std::optional<std::string> basis;
  // Trimmed, at most 120 characters.
  std::optional<std::string> words;

  // "at", "basis" and "words" of a JSON object, each a trimmed string within its bound;
  // all three none for anything else.
  [[nodiscard]] static LastUse read(JSONValueRef json);

  friend bool operator==(const LastUse&, const LastUse&) = default;
};

// What a row stands for.
enum class RowKind {
  velto,
  computer,
  job,
  connector,
  connection,
  program,
  cli,
  phone,
  device,
  cloud,
  unknown,
  systemAgent,
};

template <>
struct RawValues<RowKind> {
  using T = RowKind;
  static constexpr std::array values{
      RawCase{T::velto, "velto"},         RawCase{T::computer, "computer"},
      RawCase{T::job, "job"},             RawCase{T::connector, "connector"},
      RawCase{T::connection, "connection"}, RawCase{T::program, "program"},
      RawCase{T::cli, "cli"},             RawCase{T::phone, "phone"},
      RawCase{T::device, "device"},       RawCase{T::cloud, "cloud"},
      RawCase{T::unknown, "unknown"},     RawCase{T::systemAgent, "system_agent"}};
};

// The kind named by a JSON string matched exactly (case-sensitive, untrimmed); `unknown`
// for a missing, non-string or unmatched value.
[[nodiscard]] RowKind readRowKind(JSONValueRef value);

// What the person can do about a row: words and a page of the server's site. A value.
struct AgentsRowFix {
  // Trimmed, 1 to 300 characters.
  std::string words;
  // Trimmed, 1 to 300 characters, a site path (isSitePath).
  std::string path;

  // The fix of a JSON object whose "words" and "path" both read; none otherwise, so a path
  // that could leave the server's site ("//host", "/\host") leaves no fix.
  [[nodiscard]] static std::optional<AgentsRowFix> read(JSONValueRef json);

  friend bool operator==(const AgentsRowFix&, const AgentsRowFix&) = default;
};

// The computer a row belongs to. A value.
struct RowComputer {
  // An id: trimmed, 1 to 200 characters, no white space.
  std::string deviceID;
  // Trimmed, 1 to 200 characters.
  std::string name;
  // Trimmed, 1 to 220 characters; the name when the server sent none.
  std::string title;

  // The computer of a JSON object with an id "deviceId" and a "name"; none otherwise.
  [[nodiscard]] static std::optional<RowComputer> read(JSONValueRef json);

  friend bool operator==(const RowComputer&, const RowComputer&) = default;
};

// What a row's agent can reach. A value.
struct RowReach {
  // Trimmed, at most 200 characters.
  std::optional<std::string> words;
  bool wide = false;
  // The boolean the server sent, or none.
  std::optional<bool> askFirst;
  // The "id" (at most 64 characters) and "label" (at most 200) of the "cap" object.
  std::optional<std::string> capID;
  std::optional<std::string> capLabel;

  // Never fails: an absent value gives no words, not wide, no askFirst and no cap.
  [[nodiscard]] static RowReach read(JSONValueRef json);

  friend bool operator==(const RowReach&, const RowReach&) = default;
};

// What the page may offer on a row. A value.
struct RowActions {
  enum class Remove { revoke, signOut, clear, none };

  bool rename = false;
  bool pause = false;
  Remove remove = Remove::none;

  // "rename" and "pause" are flags; "remove" is exactly "revoke", "sign_out" or "clear",
  // anything else `none`. A value that is not an object gives all false and `none`.
  [[nodiscard]] static RowActions read(JSONValueRef json);

  friend bool operator==(const RowActions&, const RowActions&) = default;
};

template <>
struct RawValues<RowActions::Remove> {
  using T = RowActions::Remove;
  static constexpr std::array values{RawCase{T::revoke, "revoke"}, RawCase{T::signOut, "sign_out"},
                                     RawCase{T::clear, "clear"}, RawCase{T::none, "none"}};
};

// One thing a row stands for, which removing the row acts on. A value.
struct RowMember {
  std::string ref;
  std::optional<std::string> deviceID;
  RowKind kind = RowKind::unknown;

  // Stores the arguments unchanged; precondition "a member has a ref" (not empty) is
  // reported when broken.
  RowMember(std::string ref, std::optional<std::string> deviceID, RowKind kind);

  // Whether removing it signs a device out: it has a device id and is a computer or a phone.
  [[nodiscard]] bool signsOut() const;

  friend bool operator==(const RowMember&, const RowMember&) = default;
};

// One row of the page; identified by `ref` (exactly: refs that differ in letter case are
// two rows). A value; equality field by field; safe to share between threads.
struct AgentsRow {
  std::string ref;
  std::optional<std::string> agentID;
  // At most 50.
  std::vector<std::string> grantIDs;
  std::optional<std::string> deviceID;
  RowKind kind = RowKind::unknown;
  // At most 40 characters; "none" when the server sent none.
  std::string section;
  // 1 to 200 characters.
  std::string name;
  // At most 200 characters; the name when the server sent none.
  std::string about;
  // At most 500 characters; `about` when the server sent none.
  std::string line;
  StatusWords status{std::string(StatusWords::unknownWords), StatusWords::Tone::quiet};
  std::optional<AgentsRowFix> fix;
  std::optional<RowComputer> computer;
  LastUse lastUse;
  RowReach reach;
  bool paused = false;
  // A site path of at most 300 characters; "/agents" when the server sent none that is one.
  std::string path;
  RowActions actions;
  // At least 1.
  std::int64_t count = 1;
  // 1 to 1000; never empty.
  std::vector<RowMember> members;
  // Exactly one emoji (AgentMarks::emoji), or none.
  std::optional<std::string> face;

  // The section of a row the server placed in none.
  static constexpr std::string_view noSection = "none";
  // The path of a row the server gave none.
  static constexpr std::string_view defaultPath = "/agents";

  // The row of a JSON object with an id "ref" and a "name" (trimmed, 1 to 200 characters);
  // none otherwise. Every other field follows its own rule (see the fields). "members"
  // keeps the objects among its first 1000 elements whose "ref" is an id; when none does,
  // the row itself is its one member (its ref, device id and kind).
  [[nodiscard]] static std::optional<AgentsRow> read(JSONValueRef json);

  // The identity: `ref`.
  [[nodiscard]] const std::string& id() const& { return ref; }
  const std::string& id() const&& = delete;  // would dangle

  // Whether `ref`, lower-cased, equals the lower-cased ref, agent id, device id, one of the
  // grant ids or one member's ref.
  [[nodiscard]] bool answers(std::string_view ref) const;
  // Whether `deviceID`, lower-cased, equals the row's or one member's lower-cased device
  // id; false for none.
  [[nodiscard]] bool isDevice(std::optional<std::string_view> deviceID) const;
  // The agent id, else the first grant id, else none.
  [[nodiscard]] std::optional<std::string> grantTarget() const;

  friend bool operator==(const AgentsRow&, const AgentsRow&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENTS_ROW_H_
