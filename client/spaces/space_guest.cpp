/*
 * Turns the guest part of a server's JSON answer into SpaceGuest values, testing members before
 * they are kept. SpaceGuest::read first settles the three members a guest cannot do without, then
 * fills in the rest, handing the nested lists to Agent::list and Connector::list and the question
 * to SamePerson::read. A nested part that does not read is left out without losing the guest. The
 * account path is tested against the id read earlier in the same call, so the id has to be stored
 * first. The readers keep no state between calls.
 */
#include "client/spaces/space_guest.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "client/world/world_id.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kSpacesPrefix = "/spaces/";
constexpr std::string_view kGuestsPart = "/guests/";
constexpr std::string_view kAccountPart = "/account";

// "<ULID>." followed by one or more lower-case letters.
bool isQuestionID(std::string_view id) {
  // The least size is 26 for the ULID, 1 for the dot and 1 letter. Testing it first keeps id[26]
  // in range and demands that letter, because all_of is true for an empty range.
  if (id.size() < 28 || !WorldID::ulid(id.substr(0, 26)) || id[26] != '.') return false;
  return std::all_of(id.begin() + 27, id.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool isQuestionState(std::string_view state) {
  return state == "asking" || state == "linked" || state == "joined";
}

}  // namespace

std::vector<SpaceGuest::Agent> SpaceGuest::Agent::list(JSONValueRef json) {
  std::vector<Agent> agents;
  std::unordered_set<std::string> seen;
  for (const JSONValue& element : reading::items(json, maxRead)) {
    if (!reading::isFilledObject(element)) continue;
    auto id = reading::displayText(element["id"], 40);
    if (!id) continue;
    // The first element of an id decides, removed or not.
    if (!seen.insert(*id).second) continue;
    // Comes after the id is marked as seen: if the first "a1" is removed and a second "a1" is not,
    // neither is listed. A readable text here is enough to count as removed; it is not parsed as a
    // time.
    if (JSONValue::readText(element["removedAt"])) continue;
    auto label = JSONValue::readText(element["label"]);
    if (!label) label = JSONValue::readText(element["name"]);
    agents.push_back(
        Agent{std::move(*id), label.value_or("Their agent"), reading::time(element["lastReadAt"])});
  }
  return agents;
}

std::vector<SpaceGuest::Connector> SpaceGuest::Connector::list(JSONValueRef json) {
  std::vector<Connector> connectors;
  std::unordered_set<std::string> seen;
  for (const JSONValue& element : reading::items(json, maxRead)) {
    if (!reading::isFilledObject(element)) continue;
    auto id = identifierText(element["id"]);
    auto client = reading::trimmedText(element["client"], 200);
    const auto lastUsedAt = reading::time(element["lastUsedAt"]);
    if (!id || !client || !lastUsedAt) continue;
    // Marks the id only once all three members have read, the reverse of Agent::list. A "c1"
    // without a "lastUsedAt" therefore does not hide a complete "c1" after it.
    if (!seen.insert(*id).second) continue;
    connectors.push_back(Connector{std::move(*id), std::move(*client), *lastUsedAt});
  }
  return connectors;
}

// Exact, case-sensitive match. Both the reader below and SpacesAPI::samePerson use it, so the
// answers offered and the answers accepted come from one array.
bool SpaceGuest::SamePerson::isAnswer(std::string_view id) {
  return std::find(answerIDs.begin(), answerIDs.end(), id) != answerIDs.end();
}

std::optional<SpaceGuest::SamePerson> SpaceGuest::SamePerson::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto id = reading::displayText(json["id"], 40);
  // With the 40-character limit above, 1 to 13 letters can follow the ULID and its dot.
  if (!id || !isQuestionID(*id)) return std::nullopt;
  auto state = JSONValue::readText(json["state"]);
  // An unknown state drops the whole question, so a new one must be added to isQuestionState
  // before it can be shown.
  if (!state || !isQuestionState(*state)) return std::nullopt;
  auto headline = reading::displayText(json["headline"], 1000);
  if (!headline) return std::nullopt;

  // Filled by position, and the first four members are all strings: reordering them in the struct
  // would still compile but mix up their values.
  SamePerson question{std::move(*id), std::move(*state),
                      JSONValue::readText(json["person"]["name"]).value_or(""),
                      std::move(*headline), {}, {}};
  // The limit counts elements looked at, not facts kept, so unreadable ones use it up too; the
  // answers below work the same way.
  for (const JSONValue& element : reading::items(json["facts"], maxFacts)) {
    if (auto fact = reading::displayText(element, 1000)) question.facts.push_back(std::move(*fact));
  }
  std::unordered_set<std::string> seen;
  for (const JSONValue& element : reading::items(json["answers"], maxAnswersRead)) {
    if (!reading::isFilledObject(element)) continue;
    auto answerID = JSONValue::readText(element["id"]);
    // The order matters: only an accepted id enters `seen`, and it does so before its label is
    // read. If the first "same" has no readable label, a later "same" is left out as well.
    if (!answerID || !isAnswer(*answerID) || !seen.insert(*answerID).second) continue;
    auto label = reading::displayText(element["label"], 80);
    if (!label) continue;
    question.answers.push_back(Answer{std::move(*answerID), std::move(*label)});
  }
  VELTO_POST(std::all_of(question.answers.begin(), question.answers.end(),
                         [](const Answer& answer) { return isAnswer(answer.id); }),
             "only answers the server may take");
  return question;
}

bool SpaceGuest::isAccountPath(std::string_view path, std::string_view guestID) {
  if (!path.starts_with(kSpacesPrefix)) return false;
  path.remove_prefix(kSpacesPrefix.size());
  if (path.size() < 26 || !WorldID::ulid(path.substr(0, 26))) return false;
  path.remove_prefix(26);
  if (!path.starts_with(kGuestsPart)) return false;
  path.remove_prefix(kGuestsPart.size());
  if (!path.starts_with(guestID)) return false;
  path.remove_prefix(guestID.size());
  // What remains must be exactly "/account", which stops one id from matching a longer one: for
  // guest "g1", a path naming "g12" leaves "2/account" and fails.
  return path == kAccountPart;
}

std::optional<SpaceGuest> SpaceGuest::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto id = identifierText(json["guestId"]);
  if (!id || !reading::hasCharacters(*id, 1, 40)) return std::nullopt;
  auto introductionID = identifierText(json["introductionId"]);
  if (!introductionID) return std::nullopt;
  auto name = JSONValue::readText(json["name"]);
  if (!name) return std::nullopt;

  SpaceGuest guest;
  guest.id = std::move(*id);
  guest.introductionID = std::move(*introductionID);
  guest.name = std::move(*name);
  guest.status = JSONValue::readText(json["status"]).value_or("open");
  guest.linkKind = JSONValue::readText(json["linkKind"]).value_or("space");
  guest.live = reading::flag(json["live"], true);
  guest.openedAt = reading::time(json["openedAt"]);
  guest.lastVisitAt = reading::time(json["lastVisitAt"]);
  guest.cameBackVia = reading::string(json["cameBackVia"]);
  guest.namedLike = JSONValue::readText(json["namedLike"]);
  guest.waitingAgent = JSONValue::readText(json["waitingAgent"]);
  guest.agents = Agent::list(json["agents"]);
  guest.connectors = Connector::list(json["connectors"]);
  guest.samePerson = SamePerson::read(json["samePerson"]);
  // A path that names another guest leaves accountPath unset and the guest is still returned.
  if (auto path = JSONValue::readText(json["accountPath"]);
      path && isAccountPath(*path, guest.id)) {
    guest.accountPath = std::move(path);
  }
  guest.signUp = reading::string(json["signUp"]);
  return guest;
}

}  // namespace velto
