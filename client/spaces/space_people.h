// SpacePeople: the people page of a shared space in one value: its people and the agents
// taking part, the caps reached there, the agents that could still be brought in, the pause
// of its agents, its named sessions, cap asks and recent things, and the line that says who
// sees a message; with its reader and the views a host builds from it.
//
// Not the records it holds (space_person.h, space_agent.h, space_reach.h,
// space_people_records.h) and not the call that fetches it (SpacesAPI::people).
#ifndef VELTO_CLIENT_SPACES_SPACE_PEOPLE_H_
#define VELTO_CLIENT_SPACES_SPACE_PEOPLE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/chat_bringable.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/spaces/space_agent.h"
#include "client/spaces/space_bring_in.h"
#include "client/spaces/space_people_records.h"
#include "client/spaces/space_person.h"
#include "client/spaces/space_reach.h"
#include "client/spaces/space_security.h"

namespace velto {

// The people page of a space. A value; equality member by member; safe to share between
// threads; copying copies every list.
struct SpacePeople {
  // The space's id; never empty.
  std::string spaceID{};
  // The space's name; never empty ("this space" when the server gives none).
  std::string name{};
  // The line that says who sees a message posted in the space; never empty.
  std::string audience{};
  // The people of the space, in answer order, each id once.
  std::vector<SpacePerson> people{};
  // The agents taking part, in answer order, each id once (ids compared in any letter case).
  std::vector<SpaceAgent> agents{};
  // The caps that can be reached in the space, in answer order.
  std::vector<SpaceReach> caps{};
  // The agents that could be brought in: the person's Velto first and at most once, then
  // the others, each bring key (ChatBringable::id) once.
  std::vector<ChatBringable> bring{};
  // How people are brought into the space.
  std::optional<SpaceBringIn> bringIn{};
  // A settings change that failed to apply.
  std::optional<SpaceUnapplied> unapplied{};
  // The agents of the space are paused.
  bool agentsPaused = false;
  // Since when they are paused; only with a pause.
  std::optional<Date> agentsPausedAt{};
  // The named sessions, each context once, at most 50.
  std::vector<SpaceNamedSession> sessions{};
  // What the person's caps in the space ask of them.
  std::optional<SpaceCapAsks> capAsks{};
  // At most four recent things, each id once; none when the server sent no list.
  std::optional<std::vector<SpaceRecent>> recent{};
  // The server's one-on-one flag of the space.
  bool oneOnOne = false;

  // The name of a space the answer does not name, and the two halves of the audience line
  // around the space's name when the answer gives no line.
  static constexpr std::string_view unnamed = "this space";
  static constexpr std::string_view audienceBefore = "Visible to everyone in ";
  static constexpr std::string_view audienceAfter =
      ". Their agents take part under their owners' settings.";

  // A page from its values unchanged. Each of these preconditions is reported when broken,
  // in this order, and the page is made all the same: "a space by id and name", "at most
  // four recent things, each once", "each named session once", "only a pause has a time",
  // "the composer says who sees a message", "each person once", "each agent once", "each
  // that could come in once, the Velto first", "nothing in both lists" (no bring entry names
  // one of the person's own agents by its lower-cased id).
  [[nodiscard]] static SpacePeople make(SpacePeople fields);

  // The answer of velto_space_people for the space `spaceID` (the id asked for). Throws
  // VeltoError unreadable naming velto_space_people unless "people" is an array. "spaceId"
  // is kept as the server wrote it (not compared with `spaceID`), else `spaceID`; agents are
  // kept first of each id in any letter case; a bring entry for one of the person's agents
  // is dropped, and so is the Velto entry when the person's Velto already takes part; a
  // pause time only with "agentsPaused" true. Only camelCase members are read.
  [[nodiscard]] static SpacePeople read(JSONValueRef json, const std::string& spaceID);

  // The page with the agents paused or resumed as `pause` says (its flag and time); every
  // other member unchanged. A pause of another space (its id not exactly `spaceID`) is not
  // applied: precondition "a pause of this space" is reported and the page comes back as it
  // is.
  [[nodiscard]] SpacePeople with(const SpaceAgentsPause& pause) const;

  // The first person who is the one asking; none when there is none.
  [[nodiscard]] std::optional<SpacePerson> me() const;
  // Whether the first entry of `bring` is the person's Velto.
  [[nodiscard]] bool veltoOut() const;
  // The entries of `bring` that name an agent or a session (every one but the Velto's).
  [[nodiscard]] std::vector<ChatBringable> addable() const;
  // Every agent of kind "assistant", then the other agents that are no advanced connection,
  // each in answer order.
  [[nodiscard]] std::vector<SpaceAgent> primaryAgents() const;
  // The agents that are advanced connections, in answer order.
  [[nodiscard]] std::vector<SpaceAgent> advancedConnections() const;
  // The first of the person's own agents of kind "assistant"; none when there is none.
  [[nodiscard]] std::optional<SpaceAgent> myVelto() const;
  // The first agent whose id equals `agentID` in any letter case; none when there is none.
  [[nodiscard]] std::optional<SpaceAgent> agent(std::string_view agentID) const;

  friend bool operator==(const SpacePeople&, const SpacePeople&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_PEOPLE_H_
