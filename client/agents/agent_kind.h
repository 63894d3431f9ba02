// AgentKind: the three kinds of agent in the person's fleet, as the fleet list names them.
//
// Not the kinds of rows on the agents page (RowKind).
#ifndef VELTO_CLIENT_AGENTS_AGENT_KIND_H_
#define VELTO_CLIENT_AGENTS_AGENT_KIND_H_

#include <array>

#include "contract/raw_value.h"

namespace velto {

// The person's own assistant, an agent that runs on a coding harness on one of the person's
// computers, or a standing agent. Made from its raw value by exact comparison
// (fromRawValue<AgentKind>).
enum class AgentKind { assistant, harness, standing };

template <>
struct RawValues<AgentKind> {
  static constexpr std::array values{RawCase{AgentKind::assistant, "assistant"},
                                     RawCase{AgentKind::harness, "harness"},
                                     RawCase{AgentKind::standing, "standing"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_KIND_H_
