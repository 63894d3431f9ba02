/*
 * Turns a bare string or an object into a rule; the text is settled first because a rule cannot
 * exist without it.
 */
#include "client/agents/agent_rule.h"

#include <utility>

#include "client/core/answer_reading.h"

namespace velto {

std::optional<AgentRule> AgentRule::read(JSONValueRef value, bool ownerByDefault) {
  std::optional<std::string> text;
  if (value.string()) {
    text = reading::trimmedText(value);
  } else if (value.object() != nullptr) {
    // A blank "text" is still a string, so "rule" is not tried.
    text = value["text"].string() ? reading::trimmedText(value["text"])
                                  : reading::trimmedText(value["rule"]);
  }
  if (!text) return std::nullopt;

  AgentRule rule;
  // Copies the text before the move below empties it. Rules with equal text and no "ruleId" share
  // an id.
  rule.id = reading::string(value["ruleId"]).value_or(*text);
  rule.text = std::move(*text);
  const auto authoredBy = value["authoredBy"].string();
  rule.byOwner = authoredBy ? *authoredBy == "user" : ownerByDefault;
  if (!rule.byOwner) {
    rule.author = value["author"].string() ? reading::trimmedText(value["author"])
                                           : reading::trimmedText(value["authoredBy"]);
  }
  return rule;
}

}  // namespace velto
