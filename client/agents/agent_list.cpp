/*
 * Decodes the fleet answer member by member: the agents list is required and strict, while connect
 * and overview go to their own lenient readers only when present, and can stay empty.
 */
#include "client/agents/agent_list.h"

#include "client/core/answer_reader.h"

namespace velto {

AgentList StoredCoding<AgentList>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  AgentList list;
  list.agents = in.list<AgentSummary>("agents", AgentList::maxAgents);
  list.pausedAll = in.optional<JSONValue>("pausedAll");
  if (const JSONValueRef connect = in.member("connect")) {
    list.connect = AgentConnectAddresses::read(connect);
  }
  if (const JSONValueRef overview = in.member("overview")) {
    list.overview = AgentsOverview::read(overview);
  }
  return list;
}

}  // namespace velto
