// AgentRule: one standing rule or note of an agent, as an agent's detail gives its standing
// words (a plain text or an object naming its author).
//
// Not the rules of a space or of a cap.
#ifndef VELTO_CLIENT_AGENTS_AGENT_RULE_H_
#define VELTO_CLIENT_AGENTS_AGENT_RULE_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// One standing word, identified by `id`. A value; equality member by member.
struct AgentRule {
  std::string id;
  // Trimmed; never empty.
  std::string text;
  // The person wrote it.
  bool byOwner = false;
  // Who wrote it when the person did not; trimmed.
  std::optional<std::string> author;

  // The rule of a JSON string (its text), or of an object by its "text", else its "rule",
  // when a string; trimmed, none when blank, none for anything else. `id` is "ruleId" when a
  // string (as sent), else the text. `byOwner`: true for "authoredBy" exactly "user", and
  // `ownerByDefault` when "authoredBy" is missing or no string; false otherwise, and then
  // `author` is "author" trimmed when a string (none when blank), else "authoredBy" trimmed.
  [[nodiscard]] static std::optional<AgentRule> read(JSONValueRef value, bool ownerByDefault);

  friend bool operator==(const AgentRule&, const AgentRule&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_RULE_H_
