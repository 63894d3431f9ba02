// An agent's instructions: a skill bundle of text files, one of them the skill file
// "SKILL.md" (AgentInstructions, AgentInstructions::File), and what a save made of it
// (AgentInstructionsSaved).
//
// Not the operations (AgentsAPI::instructions and saveInstructions).
#ifndef VELTO_CLIENT_AGENTS_AGENT_INSTRUCTIONS_H_
#define VELTO_CLIENT_AGENTS_AGENT_INSTRUCTIONS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// A skill bundle. A value; equality member by member.
struct AgentInstructions {
  // One file of the bundle, stored as {"path", "content", "executable" when set}.
  struct File {
    // 1 to 500 characters.
    std::string path;
    // At most maxBytes bytes of UTF-8.
    std::string content;
    std::optional<bool> executable = std::nullopt;

    static constexpr std::size_t maxBytes = 1'000'000;

    // A file. Reports "a file's path" and "a file of at most a megabyte" when broken; made
    // all the same, as given.
    [[nodiscard]] static File make(std::string path, std::string content, std::optional<bool> executable);

    // Whether the path is "SKILL.md" or ends with "/SKILL.md" (letter case as written).
    [[nodiscard]] bool isSkill() const;

    friend bool operator==(const File&, const File&) = default;
  };

  // The bundle's version, counted from 1.
  std::optional<std::int64_t> version;
  // The bundle's source, as the server names it.
  std::optional<std::string> source;
  std::optional<bool> readOnly;
  std::vector<File> files;

  // The most files a bundle holds.
  static constexpr std::size_t maxFiles = 200;

  // The content of the first skill file; empty without one.
  [[nodiscard]] std::string skill() const;
  [[nodiscard]] bool isReadOnly() const { return readOnly.value_or(false); }
  // The files with every skill file's content replaced by `text` (made through File::make).
  // Postcondition "the same files, the skill's text replaced" (broken by a bundle without a
  // skill file, whose files come back unchanged).
  [[nodiscard]] std::vector<File> replacingSkill(const std::string& text) const;

  friend bool operator==(const AgentInstructions&, const AgentInstructions&) = default;
};

VELTO_STORED_FIELDS(AgentInstructions::File, path, content, executable)

// Decodes {"version", "source", "readOnly", "files" (required; "path" and "content" each)};
// the first maxFiles files are read. Never encoded.
template <>
struct StoredCoding<AgentInstructions> {
  static AgentInstructions decode(const JSONValue& value, StoredPath& path);
};

// What a save made of a bundle. A value; equality member by member.
struct AgentInstructionsSaved {
  // The bundle's version after the save.
  std::optional<std::int64_t> version;
  // The server reports that the save changed nothing.
  bool unchanged = false;

  friend bool operator==(const AgentInstructionsSaved&, const AgentInstructionsSaved&) = default;
};

// Decodes a save's answer: "version" a whole number or an object holding one under
// "version" (anything else none); "unchanged" a boolean (missing or null false, another
// kind fails). Never encoded.
template <>
struct StoredCoding<AgentInstructionsSaved> {
  static AgentInstructionsSaved decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_INSTRUCTIONS_H_
