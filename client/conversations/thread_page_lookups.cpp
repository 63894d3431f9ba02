// Lookups on a loaded thread page: the turn that answered a message, and every work
// reference behind a message.
#include <set>
#include <string>

#include "client/conversations/thread_page.h"
#include "contract/check.h"

namespace velto {

std::optional<ThreadTurn> ThreadPage::turn(const ThreadMessage& answering) const {
  for (const ThreadTurn& turn : turns) {
    // A matching turn that has a respondingTurnID is passed over, and the scan goes on to later
    // turns.
    if (turn.assistantMessageID == answering.id && !turn.respondingTurnID) return turn;
  }
  return std::nullopt;
}

std::vector<ThreadReference> ThreadPage::references(const ThreadMessage& message) const {
  std::vector<ThreadReference> out;
  std::set<std::string> seen;
  // All calls share `seen`, so the earliest list wins: evidence a, b and then sources b, c give a,
  // b, c.
  const auto add = [&](const std::vector<ThreadReference>& references) {
    for (const ThreadReference& reference : references) {
      if (seen.insert(reference.id()).second) out.push_back(reference);
    }
  };
  add(message.evidence.references);
  add(message.evidence.projects);
  // `answered` holds its own copy of the turn; without one, only the evidence counts.
  if (const auto answered = turn(message)) {
    add(answered->record.sources);
    add(answered->record.results);
  }
  // Counted afresh from `out`, so an append bypassing `add` would show.
  std::set<std::string> ids;
  for (const ThreadReference& reference : out) ids.insert(reference.id());
  VELTO_POST(ids.size() == out.size(), "each original once");
  return out;
}

}  // namespace velto
