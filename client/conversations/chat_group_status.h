// ChatGroupStatus: the state of a group answer in a shared conversation (its lead agent,
// version, coverage, primary message and one contribution per agent), and the reader of one
// contribution.
//
// Not for rendering the group answer; the host app does that from these values.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_GROUP_STATUS_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_GROUP_STATUS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// The state of a group answer. A plain value, compared field by field.
struct ChatGroupStatus {
  // One contributing agent, identified by `id`. A plain value, compared field by field.
  struct Contribution {
    std::string id;                           // the agent's id (UUID text, as sent)
    std::string name;                         // the agent's name, or its id
    std::string state;                        // "pending", "offered", "pickup", "selected", "unavailable"
    std::optional<std::string> selectedText;  // the text of the selected contribution

    // The states a contribution read from the server may have.
    static constexpr std::array<std::string_view, 5> states{"pending", "offered", "pickup",
                                                            "selected", "unavailable"};

    // One item of a group status's "contributions": a non-empty object whose agent id
    // ("agent_id", else "agentId"; the first present key decides) is a UUID string, kept as
    // sent, and whose "state" is one of `states` exactly. The name is "name" when a string,
    // else the id; the selected text "selected_text", else "selectedText" (first present key
    // decides), when a string. None otherwise; never throws.
    [[nodiscard]] static std::optional<Contribution> read(JSONValueRef value);

    friend bool operator==(const Contribution&, const Contribution&) = default;
  };

  std::string lead;                       // the lead agent's id (UUID text, as sent)
  std::int64_t version = 0;               // the lead's version of the answer
  std::string coverage;                   // "pending", "complete" or "unavailable"
  std::optional<std::string> primary;     // the id of the primary message
  std::vector<Contribution> contributions;

  // The coverages a status read from the server may have.
  static constexpr std::array<std::string_view, 3> coverages{"pending", "complete",
                                                             "unavailable"};
  // The most contributions a status may hold.
  static constexpr std::int64_t maximumContributions = 1000;

  // A message's group status: an object whose lead ("lead_agent_id", else "leadAgentId";
  // the first present key decides) is a UUID string, kept as sent; whose version
  // (JSONValue::readInt of "lead_version", else "leadVersion") is 1 or more; whose
  // "coverage" is one of `coverages` exactly; and whose "contributions" is an array of at
  // most 1,000 items that all read as contributions with different ids. The primary message
  // is "primary_message_id", else "primaryMessageId", when a string. None otherwise; never
  // throws.
  [[nodiscard]] static std::optional<ChatGroupStatus> read(JSONValueRef value);

  friend bool operator==(const ChatGroupStatus&, const ChatGroupStatus&) = default;
};

VELTO_STORED_FIELDS(ChatGroupStatus::Contribution, id, name, state, selectedText)
VELTO_STORED_FIELDS(ChatGroupStatus, lead, version, coverage, primary, contributions)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_GROUP_STATUS_H_
