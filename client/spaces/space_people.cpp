// The people page of a space: its rules, its reader, applying a pause, and its views.
#include "client/spaces/space_people.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

// Builds the people page of a space from an answer and derives the views shown from it.
// SpacePeople::read cleans the lists so that they meet the rules make checks, and with() passes
// its changed copy through make too. The views rely on those rules, above all on the order of the
// bring list.
constexpr std::string_view kTool = "velto_space_people";

// The lower-cased ids of the person's own agents among `agents`.
std::unordered_set<std::string> ownAgentIDs(const std::vector<SpaceAgent>& agents) {
  std::unordered_set<std::string> ids;
  for (const auto& agent : agents) {
    // Keys are lower-cased here, so a lookup in this set matches only an id given in lower case.
    if (agent.yours) ids.insert(text::lowercased(agent.id));
  }
  return ids;
}

// A Velto may stand at the front and nowhere else: Velto, a and a, b both hold, while a, Velto
// does not. The min keeps the start within an empty list.
bool bringListHolds(const std::vector<ChatBringable>& bring) {
  if (!space_reading::idsAreDistinct(bring, [](const ChatBringable& b) { return b.id(); })) {
    return false;
  }
  return std::none_of(bring.begin() + std::min<std::size_t>(bring.size(), 1), bring.end(),
                      [](const ChatBringable& b) { return b.isVelto(); });
}

}  // namespace

// States the rules of a page and returns the fields unchanged; it repairs nothing, so callers must
// bring the lists in order first.
SpacePeople SpacePeople::make(SpacePeople fields) {
  VELTO_PRE(!fields.spaceID.empty() && !fields.name.empty(), "a space by id and name");
  VELTO_PRE(!fields.recent ||
                (fields.recent->size() <= SpaceRecent::maxKept &&
                 space_reading::idsAreDistinct(
                     *fields.recent, [](const SpaceRecent& r) -> const std::string& { return r.id; })),
            "at most four recent things, each once");
  VELTO_PRE(space_reading::idsAreDistinct(fields.sessions,
                                          [](const SpaceNamedSession& s) { return s.id(); }),
            "each named session once");
  // One-way rule: a pause may lack a time, but a time without a pause breaks it.
  VELTO_PRE(fields.agentsPaused || !fields.agentsPausedAt, "only a pause has a time");
  VELTO_PRE(!fields.audience.empty(), "the composer says who sees a message");
  VELTO_PRE(space_reading::idsAreDistinct(
                fields.people, [](const SpacePerson& p) -> const std::string& { return p.id; }),
            "each person once");
  VELTO_PRE(space_reading::idsAreDistinct(
                fields.agents, [](const SpaceAgent& a) -> const std::string& { return a.id; }),
            "each agent once");
  VELTO_PRE(bringListHolds(fields.bring), "each that could come in once, the Velto first");
  // An agent of the person's that is already in the space must not also be offered as one to bring
  // in.
  const auto own = ownAgentIDs(fields.agents);
  VELTO_PRE(std::none_of(fields.bring.begin(), fields.bring.end(),
                         [&](const ChatBringable& b) {
                           return b.ref.agentID && own.contains(*b.ref.agentID);
                         }),
            "nothing in both lists");
  return fields;
}

SpacePeople SpacePeople::read(JSONValueRef json, const std::string& spaceID) {
  if (!json["people"].array()) throw VeltoError::unreadable(kTool);
  const std::string name = JSONValue::readText(json["name"]).value_or(std::string(unnamed));

  auto agents = reading::records(json["agents"], space_reading::listBound, &SpaceAgent::read);
  // Ids differing only in case count as one agent here, and the first stays. This runs before the
  // own ids are collected, so a dropped repeat has no say in them.
  space_reading::keepFirstOfEachID(agents, [](const SpaceAgent& a) { return text::lowercased(a.id); });
  const auto own = ownAgentIDs(agents);
  const bool ownVeltoHere = std::any_of(agents.begin(), agents.end(), [](const SpaceAgent& a) {
    return a.yours && a.isVelto();
  });

  std::optional<ChatBringable> velto;
  std::vector<ChatBringable> others;
  for (auto& entry :
       reading::records(json["bring"], space_reading::listBound, &ChatBringable::read)) {
    // Skipping own agents already present keeps the rule of make that nothing is in both lists.
    if (entry.ref.agentID && own.contains(*entry.ref.agentID)) continue;
    if (entry.isVelto()) {
      // At most one Velto is kept, and none when the person's own is already here. From a, V1, b,
      // V2 the list becomes V1, a, b, or just a, b when it is here.
      if (!ownVeltoHere && !velto) velto = std::move(entry);
      continue;
    }
    others.push_back(std::move(entry));
  }
  std::vector<ChatBringable> bring;
  if (velto) bring.push_back(std::move(*velto));
  for (auto& entry : others) bring.push_back(std::move(entry));
  // Done after the Velto is put in front, so if another entry shares its id, the Velto is the one
  // that stays.
  space_reading::keepFirstOfEachID(bring, [](const ChatBringable& b) { return b.id(); });

  // The flag also decides whether "agentsPausedAt" is read below: a time sent without a pause is
  // dropped, as make requires.
  const bool agentsPaused = reading::flag(json["agentsPaused"]);
  auto people = reading::records(json["people"], space_reading::listBound, &SpacePerson::read);
  space_reading::keepFirstOfEachID(people,
                                   [](const SpacePerson& p) -> const std::string& { return p.id; });
  // The fallback sentence is built around the name, which itself falls back to the unnamed text,
  // so the audience can be filled even when the answer gives neither.
  std::string audience = JSONValue::readText(json["audience"])
                             .value_or(std::string(audienceBefore) + name + std::string(audienceAfter));

  return make(SpacePeople{
      .spaceID = JSONValue::readText(json["spaceId"]).value_or(spaceID),
      .name = name,
      .audience = std::move(audience),
      .people = std::move(people),
      .agents = std::move(agents),
      .caps = reading::records(json["caps"], space_reading::listBound, &SpaceReach::read),
      .bring = std::move(bring),
      .bringIn = SpaceBringIn::read(json["bringIn"]),
      .unapplied = SpaceUnapplied::read(json["unapplied"]),
      .agentsPaused = agentsPaused,
      .agentsPausedAt = agentsPaused ? reading::time(json["agentsPausedAt"]) : std::nullopt,
      .sessions = SpaceNamedSession::readList(json["sessions"]),
      .capAsks = SpaceCapAsks::read(json["capAsks"]),
      .recent = SpaceRecent::readList(json["recent"]),
      .oneOnOne = reading::flag(json["oneOnOne"])});
}

SpacePeople SpacePeople::with(const SpaceAgentsPause& pause) const {
  // A pause of another space would show that space's state on this page.
  if (!VELTO_PRE(pause.spaceID == spaceID, "a pause of this space")) return *this;
  // The page itself is left alone; the pause goes into a copy. Flag and time are replaced
  // together, so an old time cannot outlast its pause.
  SpacePeople changed = *this;
  changed.agentsPaused = pause.paused;
  changed.agentsPausedAt = pause.pausedAt;
  return make(std::move(changed));
}

std::optional<SpacePerson> SpacePeople::me() const {
  const auto found = std::find_if(people.begin(), people.end(), [](const SpacePerson& p) { return p.you; });
  if (found == people.end()) return std::nullopt;
  return *found;
}

// Looking at the front is enough, because a Velto in the bring list stands first or not at all.
bool SpacePeople::veltoOut() const { return !bring.empty() && bring.front().isVelto(); }

std::vector<ChatBringable> SpacePeople::addable() const {
  std::vector<ChatBringable> out;
  for (const auto& entry : bring) {
    if (!entry.isVelto()) out.push_back(entry);
  }
  return out;
}

// Two passes put each Velto first and the other agents after, both in page order. Advanced
// connections are left out of the second pass and come from advancedConnections(). So x, Velto, y
// with y an advanced connection gives Velto, x.
std::vector<SpaceAgent> SpacePeople::primaryAgents() const {
  std::vector<SpaceAgent> out;
  for (const auto& agent : agents) {
    if (agent.isVelto()) out.push_back(agent);
  }
  for (const auto& agent : agents) {
    if (!agent.isVelto() && !agent.isAdvancedConnection()) out.push_back(agent);
  }
  return out;
}

std::vector<SpaceAgent> SpacePeople::advancedConnections() const {
  std::vector<SpaceAgent> out;
  for (const auto& agent : agents) {
    if (agent.isAdvancedConnection()) out.push_back(agent);
  }
  return out;
}

// Both tests are needed, since the page may also list a Velto that is not the person's.
std::optional<SpaceAgent> SpacePeople::myVelto() const {
  const auto found = std::find_if(agents.begin(), agents.end(),
                                  [](const SpaceAgent& a) { return a.yours && a.isVelto(); });
  if (found == agents.end()) return std::nullopt;
  return *found;
}

// Both sides are lower-cased, so the caller may pass the id in either case; an unknown id gives
// none. The result is a copy, and changing it does not touch the page.
std::optional<SpaceAgent> SpacePeople::agent(std::string_view agentID) const {
  const std::string wanted = text::lowercased(agentID);
  const auto found = std::find_if(agents.begin(), agents.end(), [&](const SpaceAgent& a) {
    return text::lowercased(a.id) == wanted;
  });
  if (found == agents.end()) return std::nullopt;
  return *found;
}

}  // namespace velto
