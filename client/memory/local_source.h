// LocalSource: a folder on the person's computers that feeds Velto's memory, as Core reports
// it: its home, its live copies (SourceCopy) and the copies that went away (SourceGone), the
// moves of its home (SourceMove) and the merges recorded on it (SourceMerge), each with
// words for the person; and the answers of moving the home or undoing a move
// (SourceHomeMove) and of undoing a merge (SourceMergeUndo).
//
// Not the operations that list and change folder sources (AgentsAPI, client/agents). Every
// reader is lenient and never throws: a member that is absent, null or of another kind than
// its rule asks for counts as absent; a record whose required member fails is none, and
// inside a list it is dropped. Texts are read trimmed, within a bound of characters; ids are
// stored lower-cased.
#ifndef VELTO_CLIENT_MEMORY_LOCAL_SOURCE_H_
#define VELTO_CLIENT_MEMORY_LOCAL_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/status_words.h"
#include "client/core/json_value.h"

namespace velto {

// Where a folder lies: a computer and a connector instance on it. A value compared field by
// field.
struct SourcePlace {
  // The name of a computer the answer does not name.
  static constexpr std::string_view unnamedMachine = "Unnamed computer";

  // A UUID, lower-cased.
  std::string deviceID;
  // 1 to 200 characters, trimmed.
  std::string machine;
  // 1 to 200 characters without white space, lower-cased; not tested as a UUID.
  std::optional<std::string> connectorInstanceID;

  // The place of a JSON object: "deviceId" is required; "machine" else unnamedMachine;
  // "connectorInstanceId" when it reads. None without a device id.
  [[nodiscard]] static std::optional<SourcePlace> read(JSONValueRef json);

  friend bool operator==(const SourcePlace&, const SourcePlace&) = default;
};

// One live copy of a folder, identified by `connectorInstanceID`. A value compared field by
// field.
struct SourceCopy {
  // How the copy's words should look; the same tones a status has.
  using Tone = StatusWords::Tone;

  // A UUID, lower-cased.
  std::string connectorInstanceID;
  // A UUID, lower-cased.
  std::string deviceID;
  // 1 to 200 characters, trimmed.
  std::string machine;
  // "role" is exactly "home".
  bool isHome = false;
  // False when the answer does not say.
  bool online = false;
  // True unless "current" is the JSON false.
  bool current = true;
  // 1 to 40 characters, trimmed; kept as text.
  std::optional<std::string> behindSince;
  // 1 to 300 characters, trimmed.
  std::string words;
  // 1 to 500 characters, trimmed.
  std::optional<std::string> fix;
  // The tone whose raw text "tone" is exactly; `quiet` otherwise.
  Tone tone = Tone::quiet;

  // The copy of a JSON object; none without its connector instance, device or words.
  [[nodiscard]] static std::optional<SourceCopy> read(JSONValueRef json);

  friend bool operator==(const SourceCopy&, const SourceCopy&) = default;
};

// A copy that went away, identified by `connectorInstanceID`. A value compared field by
// field.
struct SourceGone {
  std::string connectorInstanceID;
  std::string deviceID;
  std::string machine;
  // 1 to 300 characters, trimmed.
  std::string words;

  // The gone copy of a JSON object; none without its connector instance, device or words.
  [[nodiscard]] static std::optional<SourceGone> read(JSONValueRef json);

  friend bool operator==(const SourceGone&, const SourceGone&) = default;
};

// One move of a source's home, identified by `id`. A value compared field by field.
struct SourceMove {
  // A UUID, lower-cased.
  std::string id;
  // 1 to 40 characters, trimmed and kept as text; empty when the answer has none.
  std::string at;
  SourcePlace from;
  SourcePlace to;
  // The id of the move this one undoes: 1 to 200 characters without white space,
  // lower-cased.
  std::optional<std::string> undoes;
  // 1 to 400 characters, trimmed.
  std::string words;
  bool undoable = false;

  // The move of a JSON object; none without its id, both places or its words.
  [[nodiscard]] static std::optional<SourceMove> read(JSONValueRef json);

  friend bool operator==(const SourceMove&, const SourceMove&) = default;
};

// One merge recorded on a source, identified by `id`. A value compared field by field.
struct SourceMerge {
  // A UUID, lower-cased.
  std::string id;
  // 1 to 400 characters, trimmed.
  std::string words;
  bool undoable = false;

  // The merge of a JSON object; none without its id or words.
  [[nodiscard]] static std::optional<SourceMerge> read(JSONValueRef json);

  friend bool operator==(const SourceMerge&, const SourceMerge&) = default;
};

// One folder source, identified by `id`. A value compared field by field.
//
// As read: every id is lower case; no two copies share a connector instance, and no gone
// entry shares one with a copy or another gone entry; move ids and merge ids are unique in
// their lists; at most the first move, and at most the first merge, is undoable; `behind` is
// 0 or more. Lists keep the answer's order.
struct LocalSource {
  // The most copies and gone copies read, and the most moves and merges.
  static constexpr std::size_t mostCopies = 64;
  static constexpr std::size_t mostMoves = 20;
  // What a source is when the answer does not say.
  static constexpr std::string_view defaultKind = "folder";
  static constexpr std::string_view defaultWhat = "Folder";

  // A UUID, lower-cased.
  std::string id;
  // 1 to 40 characters, trimmed; else defaultKind.
  std::string kind;
  // 1 to 200 characters, trimmed.
  std::string name;
  // 1 to 80 characters, trimmed; else defaultWhat.
  std::string what;
  SourcePlace home;
  std::vector<SourceCopy> copies;
  std::vector<SourceGone> gone;
  std::vector<SourceMove> moves;
  std::vector<SourceMerge> merges;
  // "behind" when it is a whole number, else how many copies are not current; never below 0.
  std::int64_t behind = 0;
  // 1 to 2,000 characters, trimmed.
  std::string line;
  StatusWords status{std::string(StatusWords::unknownWords), StatusWords::Tone::quiet};

  // Whether a copy or a gone copy lies on the computer `deviceID` (compared lower-cased);
  // the home is not looked at by itself.
  [[nodiscard]] bool isOn(std::string_view deviceID) const;

  // The source of a JSON object; none without its id, name, home or line. Reads the first 64
  // copies and gone copies and the first 20 moves and merges, drops a copy or gone copy
  // whose connector instance was kept before, and a move or merge whose id was; only the
  // first move and the first merge keep their undoable flag. States the postcondition "each
  // copy once, and at most one move and one merge to undo" (reported; the source is
  // returned all the same).
  [[nodiscard]] static std::optional<LocalSource> read(JSONValueRef json);

  friend bool operator==(const LocalSource&, const LocalSource&) = default;
};

// The answer to moving a source's home or undoing a move. A value compared field by field.
struct SourceHomeMove {
  // The source as it now is.
  LocalSource source;
  // The move just made, when Core reports one that reads.
  std::optional<SourceMove> move;
  // Core's words about what happened: 1 to 2,000 characters, trimmed.
  std::string said;

  // The answer of a JSON object; none unless its source reads and "said" has 1 to 2,000
  // characters. A move that does not read leaves `move` none.
  [[nodiscard]] static std::optional<SourceHomeMove> read(JSONValueRef json);

  friend bool operator==(const SourceHomeMove&, const SourceHomeMove&) = default;
};

// The answer to undoing a merge. A value compared field by field.
struct SourceMergeUndo {
  LocalSource source;
  // 1 to 2,000 characters, trimmed.
  std::string said;

  // The answer of a JSON object; none unless its source reads and "said" has 1 to 2,000
  // characters.
  [[nodiscard]] static std::optional<SourceMergeUndo> read(JSONValueRef json);

  friend bool operator==(const SourceMergeUndo&, const SourceMergeUndo&) = default;
};

// The folder sources of the person's computers, as velto_source_list answers. A value
// compared field by field.
struct LocalSourcesRead {
  // In answer order, each source once.
  std::vector<LocalSource> sources;
  // Notes Core sends with the list: at most 10, each 1 to 500 characters, trimmed.
  std::vector<std::string> gaps;

  friend bool operator==(const LocalSourcesRead&, const LocalSourcesRead&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_LOCAL_SOURCE_H_
