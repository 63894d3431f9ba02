// The managed setup as an agent's detail shows it: its state, cap cards, memory files, job
// and display name.
#include <set>
#include <utility>

#include "client/agents/agent_detail.h"
#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/member_lookup.h"
#include "contract/check.h"

namespace velto {
namespace {

using reading::firstPresent;

}  // namespace

std::optional<ManagedState> AgentDetail::managed() const {
  // The choice turns on presence alone: a kept value that ManagedState::read cannot use still
  // hides the agent's own "managed". capCards follows the same rule.
  return ManagedState::read(managedValue ? JSONValueRef(*managedValue) : agent["managed"]);
}

std::vector<AgentCapCard> AgentDetail::capCards() const {
  return AgentCapCard::list(capsValue ? JSONValueRef(*capsValue) : agent["caps"]);
}

std::vector<AgentMemoryHead> AgentDetail::memoryHeads() const {
  std::vector<AgentMemoryHead> heads;
  for (const JSONValue& element : reading::items(agent["state"]["heads"])) {
    if (!element.object()) continue;
    auto name = reading::trimmedText(element["name"]);
    // A head needs a usable name because the name is its identity in the steps below; a version,
    // time or size that cannot be read is just left empty.
    if (!name) continue;
    heads.push_back(AgentMemoryHead{std::move(*name), element["version"].intValue(),
                                    agents_internal::agentTimeOf(firstPresent(element, "updatedAt", "updated_at")),
                                    firstPresent(element, "sizeBytes", "size_bytes").intValue()});
  }
  // Repeats must go before the emptied file does. If an emptied "knowledge.md" comes first and a
  // fuller one second, the second is dropped here and the first just below, so neither is listed;
  // the other order would bring the second back.
  agents_internal::keepEachOnce(heads, [](const AgentMemoryHead& head) { return head.name; });
  std::erase_if(heads, [](const AgentMemoryHead& head) { return head.isRetiredEmpty(); });
  std::set<std::string_view> names;
  bool once = true;
  // The insert stands left of && so that it runs for each head, even after a repeat has been
  // found. The views point into `heads`, which must not change while `names` is in use.
  for (const AgentMemoryHead& head : heads) once = names.insert(head.name).second && once;
  VELTO_POST(once, "each state once, no emptied knowledge.md");
  return heads;
}

std::optional<std::string> AgentDetail::job() const {
  const auto text = reading::sentText(agent["job"]);
  return text;
}

std::optional<std::string> AgentDetail::displayName() const {
  // A "displayName" that is a string but blank is still the one chosen, so the result is then none
  // and "name" is not tried.
  const JSONValueRef value = agent["displayName"].string() ? agent["displayName"] : agent["name"];
  auto name = reading::trimmedText(value);
  if (!name || name->starts_with('@')) return std::nullopt;
  return name;
}

}  // namespace velto
