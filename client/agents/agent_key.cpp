/*
 * Picks the text shown for a key, with the handle as the last resort since it is the one required
 * field, and decodes the bounded key list.
 */
#include "client/agents/agent_key.h"

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reader.h"

namespace velto {

std::string AgentKey::title() const {
  return agents_internal::firstFilled({&name, &service}).value_or(handle);
}

AgentKeyList StoredCoding<AgentKeyList>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  return AgentKeyList{in.list<AgentKey>("keys", AgentKeyList::maxKeys)};
}

}  // namespace velto
