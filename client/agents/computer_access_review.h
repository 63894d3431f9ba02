// The review a person makes before a managed agent gets full access to one of their
// computers: the preview the server offers (AgentAccessPreview, with its computers and their
// review texts) and the receipt of a saved choice (AgentAccessReceipt), each read strictly.
//
// Not the operations (AgentsAPI::computerAccess, saveComputerAccess,
// recordComputerAccessTiming) nor the choice itself (ComputerAccessChange).
#ifndef VELTO_CLIENT_AGENTS_COMPUTER_ACCESS_REVIEW_H_
#define VELTO_CLIENT_AGENTS_COMPUTER_ACCESS_REVIEW_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/managed_setup_change.h"
#include "client/agents/managed_state.h"
#include "client/core/json_value.h"

namespace velto {

// The review of full access with one harness on one computer. A value.
struct AgentAccessReview {
  std::string review;  // 1 to 7000 characters
  std::string words;   // the warning shown, 1 to 4000 characters

  friend bool operator==(const AgentAccessReview&, const AgentAccessReview&) = default;
};

// A computer full access can be given on. A value.
struct AgentAccessComputer {
  std::string deviceID;                // a UUID, lower-cased
  std::string name;                    // 1 to 240 characters, as sent
  std::vector<std::string> harnesses;  // 1 or 2 of "claude" and "codex", distinct, in order
  std::map<std::string, AgentAccessReview> reviews;  // one for each harness

  friend bool operator==(const AgentAccessComputer&, const AgentAccessComputer&) = default;
};

// The computer access review of an agent. A value.
struct AgentAccessPreview {
  std::string agentID;  // the agent asked for, lower-cased
  std::string name;     // 1 to 160 characters, as sent
  std::int64_t revision = 0;
  std::optional<std::string> machine;  // a UUID, lower-cased
  AgentComputerAccess access;
  std::string restrictedReview;  // 1 to 7000 characters
  std::vector<AgentAccessComputer> computers;  // distinct device ids; the first reading::kListBound
                                               // elements read (no bound of their own)

  // The preview of `agent`: "schema" "velto-agent-computer-access/v1", "agent" {"id" the
  // agent in any letter case, "name"}, "revision" a whole number of 0 or more, "access"
  // (readAccess), "restrictedReview", "computers" (each readable, no device id twice) and
  // "machine" (a UUID when a string). None when any rule fails.
  [[nodiscard]] static std::optional<AgentAccessPreview> read(JSONValueRef value, std::string_view agent);

  // The strict reading of an access object: AgentComputerAccess::read, with "full" null for
  // a restricted access; for a full one a "full" member, "deviceId" a UUID, and "lasts"
  // "until_off" with "endsAt" null, or "week" with "endsAt" a time.
  [[nodiscard]] static std::optional<AgentComputerAccess> readAccess(JSONValueRef value);

  friend bool operator==(const AgentAccessPreview&, const AgentAccessPreview&) = default;
};

// The server's receipt of a saved computer access choice. A value.
struct AgentAccessReceipt {
  std::string agentID;  // the agent asked for, lower-cased
  std::int64_t revision = 0;
  AgentComputerAccess access;

  // The receipt of saving `change` for `agent` with `mutationKey`: "schema"
  // "velto-agent-computer-access-receipt/v1", "agentId" and "mutationKey" echoed in any
  // letter case, "revision" a whole number of 0 or more, and an "access" (readAccess) that
  // matches the change (the device id in any letter case, harness and lasts exactly). None
  // when any rule fails.
  [[nodiscard]] static std::optional<AgentAccessReceipt> read(JSONValueRef value, std::string_view agent,
                                                              std::string_view mutationKey,
                                                              const ComputerAccessChange& change);

  friend bool operator==(const AgentAccessReceipt&, const AgentAccessReceipt&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_COMPUTER_ACCESS_REVIEW_H_
