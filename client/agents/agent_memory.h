// An agent's memory state files: one as the agent's detail lists it (AgentMemoryHead), and
// one as read or corrected (AgentMemoryRead).
//
// Not the operations (AgentsAPI::memory, AgentsAPI::correctMemory, AgentDetail::memoryHeads).
#ifndef VELTO_CLIENT_AGENTS_AGENT_MEMORY_H_
#define VELTO_CLIENT_AGENTS_AGENT_MEMORY_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/core/date.h"

namespace velto {

// One memory state file of an agent. A value; equality member by member.
struct AgentMemoryHead {
  std::string name;  // not empty, "knowledge.md" for example; the id
  std::optional<std::int64_t> version;
  std::optional<Date> updatedAt;
  std::optional<std::int64_t> sizeBytes;

  [[nodiscard]] const std::string& id() const& { return name; }
  const std::string& id() const&& = delete;  // would dangle
  // Whether it is the retired "knowledge.md", emptied (a size of 0).
  [[nodiscard]] bool isRetiredEmpty() const { return name == "knowledge.md" && sizeBytes == 0; }

  friend bool operator==(const AgentMemoryHead&, const AgentMemoryHead&) = default;
};

// One memory state file as read or corrected. A value; equality member by member.
struct AgentMemoryRead {
  std::string name;
  std::optional<std::string> text;
  std::optional<std::int64_t> revision;  // the version the text belongs to

  friend bool operator==(const AgentMemoryRead&, const AgentMemoryRead&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_MEMORY_H_
