// AgentReading: how much of the person's memory an agent may read (all, only what the person
// chooses, or nothing) and what it may read now; the things the person can choose from
// (AgentReadingChoices, AgentReadingChoice); a change the person makes (AgentReadingChange)
// with its input form; and the fixed words of the reading pages (ReadingWords).
//
// Not the operations (AgentsAPI::readingChoices and setReading) nor the agent's detail that
// carries a reading (AgentDetail::reading).
#ifndef VELTO_CLIENT_AGENTS_AGENT_READING_H_
#define VELTO_CLIENT_AGENTS_AGENT_READING_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// Readers here take a value that may be absent and never throw. A text is a trimmed,
// non-empty string of any length; a list of texts keeps those among the first 60 elements.

// What an agent may read now. A value; equality field by field.
struct AgentReading {
  // How much of the person's memory the agent reads.
  enum class Mode { all, some, none };

  bool offered = false;
  Mode mode = Mode::none;
  // The server's lines; fallbackWords when it gives none.
  std::vector<std::string> words;
  std::vector<std::string> outside;
  std::optional<std::string> reason;
  // "scope"."folders": the folder scopes among the first 50 elements, as sent.
  std::vector<std::string> folders;
  std::vector<std::string> originals;
  std::vector<std::string> views;
  std::vector<std::string> conversations;
  std::optional<Date> since;  // AgentTime::date
  std::optional<Date> until;

  // The line of a reading whose words say nothing.
  static constexpr std::string_view fallbackWords = "Velto didn't say what it reads.";

  // The reading of a non-empty object whose "mode" is exactly a raw value of Mode; none
  // otherwise. Reports the postcondition "at least a line".
  [[nodiscard]] static std::optional<AgentReading> read(JSONValueRef json);

  friend bool operator==(const AgentReading&, const AgentReading&) = default;
};

template <>
struct RawValues<AgentReading::Mode> {
  using T = AgentReading::Mode;
  static constexpr std::array values{RawCase{T::all, "all"}, RawCase{T::some, "some"}, RawCase{T::none, "none"}};
};

// One thing the person can choose for an agent to read; identified by id(). A value.
struct AgentReadingChoice {
  enum class Kind { source, account, folder, space };

  Kind kind = Kind::source;
  // "id": at most idChars characters; a folder scope for a folder.
  std::string key;
  // Cut to its first 200 characters.
  std::string label;
  std::optional<std::int64_t> originals;  // a whole number of 0 or more
  bool chosen = false;
  std::optional<std::string> conversation;

  // The longest key.
  static constexpr std::size_t idChars = 600;

  // The kind's raw value, ":" and the key.
  [[nodiscard]] std::string id() const;

  // The path of a folder scope: a UUID (either case), ":", a path that is not empty and does
  // not begin with "/", and a closing "/". None for any other text.
  //   folderPath("<uuid>:notes/work/") -> "notes/work"
  [[nodiscard]] static std::optional<std::string> folderPath(std::string_view scope);

  // The choice of a non-empty object with an exact "kind", an "id" of at most 600
  // characters (a folder scope for a folder) and a "label"; none otherwise.
  [[nodiscard]] static std::optional<AgentReadingChoice> read(JSONValueRef json);

  // The chosen folder of a folder scope: key the scope as given, label the first 200
  // characters of its path (of the scope itself when it has none). Reports the precondition
  // "a folder as a scope names it" and makes the choice all the same.
  [[nodiscard]] static AgentReadingChoice chosenFolder(std::string_view scope);

  friend bool operator==(const AgentReadingChoice&, const AgentReadingChoice&) = default;
};

template <>
struct RawValues<AgentReadingChoice::Kind> {
  using T = AgentReadingChoice::Kind;
  static constexpr std::array values{RawCase{T::source, "source"}, RawCase{T::account, "account"},
                                     RawCase{T::folder, "folder"}, RawCase{T::space, "space"}};
};

// What the person can choose from. A value; equality field by field.
struct AgentReadingChoices {
  std::optional<AgentReading> reading;
  // The first 500 "readingChoices"."choices" that read, each id once (the first kept).
  std::vector<AgentReadingChoice> choices;
  // False only when "counted" is the boolean false.
  bool counted = true;
  bool moreFolders = false;

  // The choices of a whole answer; always a value. Reports the postcondition "each choice
  // once".
  [[nodiscard]] static AgentReadingChoices read(JSONValueRef answer);

  friend bool operator==(const AgentReadingChoices&, const AgentReadingChoices&) = default;
};

// A change of what an agent reads. A value whose lists and dates the caller sets after
// make; equality field by field. The field names are the input's keys.
struct AgentReadingChange {
  std::string agent;
  AgentReading::Mode read = AgentReading::Mode::none;
  std::vector<std::string> sources;
  std::vector<std::string> accounts;
  std::vector<std::string> folders;
  std::vector<std::string> spaces;
  std::vector<std::string> conversations;
  std::vector<std::string> originals;
  std::vector<std::string> views;
  std::optional<Date> since;
  std::optional<Date> until;

  // The most entries of each list but originals, and of originals.
  static constexpr std::size_t maxEach = 50;
  static constexpr std::size_t maxOriginals = 200;

  // A change of `agent` to `read`, every list empty and no dates. Reports the precondition
  // "an agent is named by its id or @slug" (SpacesAPI::isID) and makes it all the same.
  [[nodiscard]] static AgentReadingChange make(std::string agent, AgentReading::Mode read);

  // Whether any of the seven lists holds something (the dates do not count).
  [[nodiscard]] bool namesSomething() const;

  // The input of the reading tool: "agent" and "read"; for some, also each non-empty list
  // and "since" and "until" (UTC, whole seconds, "Z") when set. Preconditions "a selection
  // names something to read" (some needs namesSomething) and "within the tool's bounds"
  // (maxEach, maxOriginals): a broken one throws UnexpectedFailure.
  [[nodiscard]] JSONValue encoded() const;

  friend bool operator==(const AgentReadingChange&, const AgentReadingChange&) = default;
};

// The fixed words of the reading pages, byte for byte as the host shows them.
struct ReadingWords {
  static constexpr std::string_view title = "What it can read";
  static constexpr std::string_view all = "All of your memory";
  static constexpr std::string_view allWords =
      "Everything in your memory but what you marked private, as your own recall reads it. Read-only.";
  static constexpr std::string_view some = "Only what you choose";
  static constexpr std::string_view someWords =
      "Only the sources, accounts, folders, Spaces and dates you pick. What arrives later in them is included; "
      "nothing else is.";
  static constexpr std::string_view none = "Nothing of yours";
  static constexpr std::string_view noneWords = "It reads only its own memory.";
  static constexpr std::string_view noneConfirm =
      "Stop it reading your memory? It keeps its own memory, and reads nothing of yours from its next read on.";
  static constexpr std::string_view change = "Change";
  static constexpr std::string_view save = "Save";
  static constexpr std::string_view sources = "Accounts and sources";
  static constexpr std::string_view folders = "Folders of your notes";
  static constexpr std::string_view foldersWords =
      "The notes in a folder, and in the folders inside it. A note added there later is included; one moved out "
      "is not.";
  static constexpr std::string_view noFolders = "No folders in your notes yet.";
  static constexpr std::string_view moreFolders =
      "More folders than this page holds: name another one to Velto, or with velto agent reading --folder.";
  static constexpr std::string_view spaces = "Spaces";
  static constexpr std::string_view dates = "Only from these dates";
  static constexpr std::string_view since = "From";
  static constexpr std::string_view until = "Until";
  static constexpr std::string_view never = "It never reads";
  static constexpr std::string_view readOnly =
      "It reads only: nothing it does writes into your memory, and what it learns stays in its own memory.";
  static constexpr std::string_view nothingToChoose = "Nothing in your memory to choose from yet.";
  static constexpr std::string_view notCounted =
      "Velto couldn't count what your memory holds just now; try again in a moment.";
  static constexpr std::string_view noSpaces = "You're in no Spaces yet.";
  static constexpr std::string_view chooseOne =
      "Choose at least one source, account, folder or Space; dates only narrow them.";

  // The short name of a mode: all, some or none above.
  [[nodiscard]] static std::string_view mode(AgentReading::Mode mode);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_READING_H_
