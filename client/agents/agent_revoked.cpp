/*
 * Reads two answers, lenient about members that are missing but strict about the kind of most that
 * are there. A conversation needs a usable id, while a revocation is refused whole when one member
 * has the wrong kind.
 */
#include "client/agents/agent_revoked.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"

namespace velto {
namespace {

bool absent(JSONValueRef json) { return !json.has_value() || json.isNull(); }

// A whole number, or none when absent; false in `ok` for a value of another kind.
std::optional<std::int64_t> countOf(JSONValueRef json, bool& ok) {
  if (absent(json)) return std::nullopt;
  const auto number = json.intValue();
  // `ok` is only ever lowered, so a bad "grants" followed by a "revokedCaps" of 2 still refuses
  // the answer.
  if (!number) ok = false;
  return number;
}

}  // namespace

std::optional<AgentConversation> AgentConversation::read(JSONValueRef answer) {
  const JSONValueRef conversation = answer["conversation"];
  auto id = reading::string(conversation["id"]);
  if (conversation.object() == nullptr || !id || id->empty()) return std::nullopt;
  std::optional<std::string> title;
  // Unlike the id, a title that is blank or of another kind does not refuse the conversation.
  if (const auto raw = conversation["title"].string()) title = nonEmptyTrimmed(*raw);
  return AgentConversation{std::move(*id), std::move(title)};
}

std::optional<AgentRevoked> AgentRevoked::read(JSONValueRef answer) {
  if (answer.object() == nullptr) return std::nullopt;
  AgentRevoked revoked;
  bool ok = true;
  if (!absent(answer["revokedAt"])) {
    revoked.revokedAt = reading::string(answer["revokedAt"]);
    if (!revoked.revokedAt) ok = false;
  }
  revoked.grants = countOf(answer["grants"], ok);
  revoked.revokedCaps = countOf(answer["revokedCaps"], ok);
  if (!ok) return std::nullopt;
  return revoked;
}

}  // namespace velto
