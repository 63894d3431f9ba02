/*
 * Works on a bundle of text files in which a test on the path decides what counts as a skill file.
 * Reading the skill takes the first such file, while replacing it rewrites every one through
 * File::make and returns a new list, leaving the bundle itself unchanged. The two decoders build a
 * bundle and a save's answer from JSON, each through an AnswerReader over the value and the
 * caller's path.
 */
#include "client/agents/agent_instructions.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

AgentInstructions::File AgentInstructions::File::make(std::string path, std::string content,
                                                      std::optional<bool> executable) {
  VELTO_PRE(reading::hasCharacters(path, 1, 500), "a file's path");
  VELTO_PRE(content.size() <= maxBytes, "a file of at most a megabyte");
  return File{std::move(path), std::move(content), executable};
}

// The slash is part of the suffix, so "notes/SKILL.md" counts and "MYSKILL.md" does not.
bool AgentInstructions::File::isSkill() const { return path == "SKILL.md" || path.ends_with("/SKILL.md"); }

std::string AgentInstructions::skill() const {
  const auto first = std::find_if(files.begin(), files.end(), [](const File& file) { return file.isSkill(); });
  return first == files.end() ? std::string() : first->content;
}

std::vector<AgentInstructions::File> AgentInstructions::replacingSkill(const std::string& text) const {
  std::vector<File> replaced;
  replaced.reserve(files.size());
  for (const File& file : files) {
    // Path, executable flag and position carry over; only the content changes. A text above
    // maxBytes is reported by make but still used.
    replaced.push_back(file.isSkill() ? File::make(file.path, text, file.executable) : file);
  }
  VELTO_POST(replaced.size() == files.size() && std::any_of(replaced.begin(), replaced.end(),
                                                            [&](const File& file) {
                                                              return file.isSkill() && file.content == text;
                                                            }),
             "the same files, the skill's text replaced");
  return replaced;
}

AgentInstructions StoredCoding<AgentInstructions>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  AgentInstructions bundle;
  bundle.version = in.optional<std::int64_t>("version");
  bundle.source = in.optional<std::string>("source");
  bundle.readOnly = in.optional<bool>("readOnly");
  bundle.files = in.list<AgentInstructions::File>("files", AgentInstructions::maxFiles);
  return bundle;
}

AgentInstructionsSaved StoredCoding<AgentInstructionsSaved>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  AgentInstructionsSaved saved;
  const JSONValueRef version = value["version"];
  // Both {"version": 4} and {"version": {"version": 4}} give 4.
  saved.version = version.object() != nullptr ? version["version"].intValue() : version.intValue();
  saved.unchanged = in.optional<bool>("unchanged").value_or(false);
  return saved;
}

}  // namespace velto
