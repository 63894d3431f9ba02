/*
 * Turns a roster tool's answer into a list of people with their agents and a list of agents the
 * viewer could still bring in, and answers questions about both. Reading cleans the lists first:
 * it drops repeats and agents already present and moves the Velto entry to the front. The
 * constructor then checks the same rules and reports a breach without changing the lists. The
 * queries rely on those rules, above all on the Velto entry being first, so code that edits the
 * public lists directly has to keep them.
 */
#include "client/conversations/chat_roster.h"

#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

// The agent ids of the agents of the participants marked as the viewer.
std::set<std::string> viewerAgentIDs(const std::vector<ChatParticipant>& participants) {
  std::set<std::string> ids;
  for (const ChatParticipant& person : participants) {
    if (!person.you) continue;
    for (const ChatParticipantAgent& agent : person.agents) ids.insert(agent.agentId);
  }
  return ids;
}

bool everyPersonOnce(const std::vector<ChatParticipant>& participants) {
  std::set<std::string> seen;
  for (const ChatParticipant& person : participants) {
    // The insertion fails for a user id already seen, so the first repeat settles the answer.
    if (!seen.insert(person.userId).second) return false;
  }
  return true;
}

}  // namespace

// The parameters share their names with the members and have been moved from by the time the body
// runs, so the body must go through `this->` to see the real lists.
ChatRoster::ChatRoster(std::vector<ChatParticipant> participants,
                       std::vector<ChatBringable> bring)
    : participants(std::move(participants)), bring(std::move(bring)) {
  (void)VELTO_INVARIANT(everyPersonOnce(this->participants), "each person once");
  std::set<std::string> ids;
  bool distinct = true;
  bool veltoFirst = true;
  bool apart = true;
  const std::set<std::string> own = viewerAgentIDs(this->participants);
  for (std::size_t i = 0; i < this->bring.size(); ++i) {
    const ChatBringable& entry = this->bring[i];
    if (!ids.insert(entry.id()).second) distinct = false;
    // Any Velto entry after index 0 breaks the rule, which also catches a second one: Velto, a
    // passes, while a, Velto and Velto, a, Velto do not.
    if (i > 0 && entry.isVelto()) veltoFirst = false;
    // An entry without an agent id cannot be matched with the viewer's agents and is passed over.
    if (entry.ref.agentID && own.contains(*entry.ref.agentID)) apart = false;
  }
  (void)VELTO_INVARIANT(distinct, "each agent that could come in once");
  (void)VELTO_INVARIANT(veltoFirst, "the Velto first");
  (void)VELTO_INVARIANT(apart, "nothing in both lists");
}

const ChatRoster& ChatRoster::empty() {
  // Built once on the first call, which the language makes safe across threads; the reference
  // stays valid until the program's static objects are destroyed.
  static const ChatRoster kEmpty({}, {});
  return kEmpty;
}

ChatRoster ChatRoster::read(const JSONValue& answer, std::string_view tool) {
  if (answer["participants"].array() == nullptr) throw VeltoError::unreadable(tool);

  std::vector<ChatParticipant> participants;
  std::set<std::string> seenPeople;
  for (const JSONValue& item : reading::items(answer["participants"],
                                                    maximumParticipantsRead)) {
    auto person = ChatParticipant::read(item);
    // For a repeated user id the first readable element wins. The limit above counts elements of
    // the answer, so dropped ones use it up too.
    if (!person || !seenPeople.insert(person->userId).second) continue;
    participants.push_back(std::move(*person));
  }

  // Has to follow the loop above, because it depends on the finished list of participants.
  const std::set<std::string> own = viewerAgentIDs(participants);
  // An agent of kind "assistant" on the viewer's side rules out the Velto entry even when that
  // entry has no agent id to compare.
  bool veltoPresent = false;
  for (const ChatParticipant& person : participants) {
    if (!person.you) continue;
    for (const ChatParticipantAgent& agent : person.agents) {
      if (agent.kind == "assistant") veltoPresent = true;
    }
  }

  std::optional<ChatBringable> velto;
  std::vector<ChatBringable> others;
  std::set<std::string> taken;
  for (const JSONValue& item : reading::items(answer["bring"], maximumBringRead)) {
    auto entry = ChatBringable::read(item);
    if (!entry) continue;
    if (entry->ref.agentID && own.contains(*entry->ref.agentID)) continue;
    if (entry->isVelto()) {
      // Held apart from the others so that it can be put first wherever it stood: a, Velto, b, a
      // becomes Velto, a, b.
      if (!veltoPresent && !velto) velto = std::move(*entry);
      continue;
    }
    if (!taken.insert(entry->id()).second) continue;
    others.push_back(std::move(*entry));
  }
  std::vector<ChatBringable> bring;
  bring.reserve(others.size() + 1);
  if (velto) bring.push_back(std::move(*velto));
  for (ChatBringable& entry : others) bring.push_back(std::move(entry));
  return ChatRoster(std::move(participants), std::move(bring));
}

std::optional<ChatParticipant> ChatRoster::me() const {
  for (const ChatParticipant& person : participants) {
    if (person.you) return person;
  }
  return std::nullopt;
}

// Looks only at the front, so it depends on the Velto being first. The empty test must precede
// front(), which is undefined on an empty vector.
bool ChatRoster::veltoOut() const { return !bring.empty() && bring.front().isVelto(); }

std::vector<ChatBringable> ChatRoster::addable() const {
  std::vector<ChatBringable> result;
  for (const ChatBringable& entry : bring) {
    if (!entry.isVelto()) result.push_back(entry);
  }
  return result;
}

// Two people with two agents and one agent give 2 + 3 = 5.
std::size_t ChatRoster::count() const {
  std::size_t total = participants.size();
  for (const ChatParticipant& person : participants) total += person.agents.size();
  return total;
}

// With the same two people, if one of the three agents is an advanced connection, the result is 4.
std::size_t ChatRoster::primaryCount() const {
  std::size_t total = participants.size();
  for (const ChatParticipant& person : participants) {
    for (const ChatParticipantAgent& agent : person.agents) {
      if (!agent.isAdvancedConnection()) ++total;
    }
  }
  return total;
}

ChatAgentChange::ChatAgentChange(bool changed, std::optional<std::string> name,
                                 ChatRoster roster)
    : changed(changed), name(std::move(name)), roster(std::move(roster)) {
  (void)VELTO_INVARIANT(!this->name || !this->name->empty(), "an agent named in words");
}

}  // namespace velto
