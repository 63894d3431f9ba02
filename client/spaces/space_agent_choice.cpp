// One agent of a space's level choice, the session behind it and its outside agent system,
// with their readers.
#include "client/spaces/space_agent_choice.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

// Turns one JSON object into an agent of the level choice, with its session facts and outside
// system. SpaceAgentChoice::read settles the reference first, because whether it names a session,
// an agent or neither decides which members are demanded and which defaults apply. It then gathers
// the parts and hands "system" to SpaceSystemLevel::read; an unreadable system leaves the agent in
// place without one. offer() searches the list that read() has already rid of repeats and sorted.
std::optional<SpaceSystemLevel> SpaceSystemLevel::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto keyID = reading::cutDisplayText(json["keyId"], 40);
  auto name = reading::cutDisplayText(json["name"], 64);
  if (!keyID || !name) return std::nullopt;
  const auto levelText = JSONValue::readText(json["level"]);
  // Matching is exact, so "Full" or a missing text stays at space. The level must be settled
  // before the value is built, since it decides whether "fullUntil" is read.
  AgentSystemLevel level = AgentSystemLevel::space;
  if (levelText == "local") level = AgentSystemLevel::local;
  if (levelText == "full") level = AgentSystemLevel::full;
  // The values follow the order of the fields in the header. The last three share one type, so
  // swapping them would still compile.
  SpaceSystemLevel system{
      std::move(*keyID),
      std::move(*name),
      reading::cutDisplayText(json["systemName"], 60).value_or(std::string(defaultSystem)),
      level,
      level == AgentSystemLevel::full ? reading::cutDisplayText(json["fullUntil"], 40)
                                      : std::nullopt,
      reading::cutDisplayText(json["fullWarning"], 1000),
      reading::cutDisplayText(json["reachNote"], 1000)};
  VELTO_POST(!system.keyID.empty() && !system.name.empty(), "a key, and the agent's name in it");
  return system;
}

// Returns a copy, which stays valid after the choice is gone.
std::optional<SpaceLevelOffer> SpaceAgentChoice::offer(SpaceLevel wanted) const {
  const auto found = std::find_if(offers.begin(), offers.end(),
                                  [&](const SpaceLevelOffer& o) { return o.level == wanted; });
  if (found == offers.end()) return std::nullopt;
  return *found;
}

std::optional<SpaceAgentChoice> SpaceAgentChoice::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  const auto agentText = JSONValue::readText(json["agent"]);
  auto ref = agentText ? ChatAgentRef::parse(*agentText) : std::nullopt;
  if (!ref) return std::nullopt;
  auto name = reading::cutDisplayText(json["name"], 120);
  if (!name) return std::nullopt;
  const bool isSession = ref->sessionID.has_value();
  const bool isVelto = !ref->agentID && !isSession;

  std::optional<SpaceSessionFacts> session;
  if (isSession) {
    // A session is listed only with its facts; a null member still counts as given.
    const JSONValueRef facts = json["session"];
    if (!facts) return std::nullopt;
    // A null "session" ends up here too and gives an unnamed session with the harness "A session"
    // and no folder.
    session = SpaceSessionFacts{
        *ref->sessionID, reading::flag(facts["named"]),
        reading::cutDisplayText(facts["harness"], 60)
            .value_or(std::string(SpaceSessionFacts::unknownHarness)),
        reading::cutDisplayText(facts["folder"], 200)};
  }

  const bool here = reading::flag(json["here"]);
  auto wake = reading::cutDisplayText(json["wake"], 40);
  bool startsWork = false;
  if (const auto given = json["startsWork"].boolValue()) {
    startsWork = *given && !isSession;
  } else {
    // Compares the text as sent, not the display text held in `wake`.
    startsWork = isVelto || (ref->agentID && JSONValue::readText(json["wake"]) == "device_velto");
  }
  bool pickComputer = false;
  // Needs `startsWork` settled first. With neither boolean given, the Velto gets true for both,
  // while an agent woken "device_velto" starts work but gets no picker.
  if (startsWork) pickComputer = json["pickComputer"].boolValue().value_or(isVelto);

  std::optional<std::string> harness = JSONValue::readText(json["harness"]);
  // An unknown harness is dropped alone; the agent is kept.
  if (harness != "codex" && harness != "claude") harness.reset();

  std::optional<std::vector<std::string>> folders;
  for (auto& path : reading::displayTexts(json["folders"], maxFolders)) {
    std::string cut = reading::cut(std::move(path), 1000);
    if (cut.starts_with('/')) {
      // The list is made at the first path kept, so relative paths alone leave it absent rather
      // than empty.
      if (!folders) folders.emplace();
      folders->push_back(std::move(cut));
    }
  }

  auto offers = reading::records(json["offers"], SpaceLevelOffer::maxRead, &SpaceLevelOffer::read);
  // Repeats go before sorting, so the offer the server sent first for a level is the one that
  // stays.
  space_reading::keepFirstOfEachID(offers, [](const SpaceLevelOffer& o) { return o.id(); });
  std::stable_sort(offers.begin(), offers.end(), [](const SpaceLevelOffer& a, const SpaceLevelOffer& b) {
    return a.level < b.level;
  });

  // `ref` is moved from here, so everything derived from it has to be worked out above.
  SpaceAgentChoice choice{
      .ref = std::move(*ref),
      .group = reading::cutDisplayText(json["group"], 120),
      .session = std::move(session),
      .name = std::move(*name),
      .kind = reading::cutDisplayText(json["kind"], 40).value_or(""),
      .wake = std::move(wake),
      .computer = reading::cutDisplayText(json["computer"], 120),
      .here = here,
      .level = here ? AgentLevel::read(json, "levelWhy") : std::nullopt,
      .offers = std::move(offers),
      .warning = reading::cutDisplayText(json["warning"], 400),
      .startsWork = startsWork,
      .pickComputer = pickComputer,
      .harness = std::move(harness),
      .folders = std::move(folders),
      .system = SpaceSystemLevel::read(json["system"])};
  VELTO_POST(space_reading::idsAreDistinct(choice.offers,
                                           [](const SpaceLevelOffer& o) { return o.id(); }) &&
                 (choice.startsWork || !choice.pickComputer),
             "each level offered once; a picker only where work starts");
  return choice;
}

}  // namespace velto
