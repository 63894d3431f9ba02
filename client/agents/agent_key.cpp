#include "client/agents/agent_key.h"

#include "client/core/answer_reader.h"
#include "client/core/id_checks.h"

namespace velto {

std::string AgentKey::title() const {
  for (const auto* given : {&name, &service}) {
    if (auto kept = *given ? nonEmptyTrimmed(**given) : std::nullopt) return std::move(*kept);
  }
  return handle;
}

AgentKeyList StoredCoding<AgentKeyList>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  return AgentKeyList{in.list<AgentKey>("keys", AgentKeyList::maxKeys)};
}

}  // namespace velto
