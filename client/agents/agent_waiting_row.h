// AgentWaitingRow: one row of a list of what waits for a computer or an app, with its
// reader.
//
// Not the list's operation (AgentsAPI::waitingFor) nor a row of the agents page
// (agents_row.h).
#ifndef VELTO_CLIENT_AGENTS_AGENT_WAITING_ROW_H_
#define VELTO_CLIENT_AGENTS_AGENT_WAITING_ROW_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/agents/agents_row.h"
#include "client/core/json_value.h"

namespace velto {

// One waiting row. A value; equality field by field.
struct AgentWaitingRow {
  std::string ref;                     // trimmed, 1 to 200 characters, no white space
  RowKind kind = RowKind::unknown;     // "kind", exactly a raw value
  std::string path{defaultPath};       // a page of the server's own site

  // Where a row without a usable path leads.
  static constexpr std::string_view defaultPath = "/agents";

  // The row of an object whose "ref" is an id; none otherwise. "path" is kept only when,
  // trimmed, it is 1 to 300 characters and a path on the server's own site (one leading "/",
  // not "//" or "/\", no control character); else defaultPath.
  [[nodiscard]] static std::optional<AgentWaitingRow> read(JSONValueRef json);

  friend bool operator==(const AgentWaitingRow&, const AgentWaitingRow&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_WAITING_ROW_H_
