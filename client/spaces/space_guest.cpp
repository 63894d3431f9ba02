#include "client/spaces/space_guest.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "client/conversations/velto_time.h"
#include "client/core/text.h"
#include "client/spaces/spaces_api.h"
#include "client/world/world_id.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kSpacesPrefix = "/spaces/";
constexpr std::string_view kGuestsPart = "/guests/";
constexpr std::string_view kAccountPart = "/account";

bool isNonEmptyObject(JSONValueRef json) {
  const auto* object = json.object();
  return object != nullptr && !object->empty();
}

bool atMost(std::string_view text, std::size_t max) { return text::characterCount(text) <= max; }

std::optional<std::string> rawText(JSONValueRef value) {
  const auto text = value.string();
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<Date> time(JSONValueRef value) {
  const auto text = value.string();
  return text ? VeltoTime::date(*text) : std::nullopt;
}

// "<ULID>." followed by one or more lower-case letters.
bool isQuestionID(std::string_view id) {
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
  for (const JSONValue& element : JSONValue::readItems(json, maxRead)) {
    if (!isNonEmptyObject(element)) continue;
    auto id = JSONValue::readText(element["id"]);
    if (!id || !atMost(*id, 40)) continue;
    // The first element of an id decides, removed or not.
    if (!seen.insert(*id).second) continue;
    if (JSONValue::readText(element["removedAt"])) continue;
    auto label = JSONValue::readText(element["label"]);
    if (!label) label = JSONValue::readText(element["name"]);
    agents.push_back(
        Agent{std::move(*id), label.value_or("Their agent"), time(element["lastReadAt"])});
  }
  return agents;
}

std::vector<SpaceGuest::Connector> SpaceGuest::Connector::list(JSONValueRef json) {
  std::vector<Connector> connectors;
  std::unordered_set<std::string> seen;
  for (const JSONValue& element : JSONValue::readItems(json, maxRead)) {
    if (!isNonEmptyObject(element)) continue;
    auto id = JSONValue::readText(element["id"]);
    const auto client = element["client"].string();
    if (!id || !SpacesAPI::isID(*id) || !client) continue;
    const std::string_view trimmed = text::trimmed(*client);
    const auto lastUsedAt = time(element["lastUsedAt"]);
    if (trimmed.empty() || !atMost(trimmed, 200) || !lastUsedAt) continue;
    if (!seen.insert(*id).second) continue;
    connectors.push_back(Connector{std::move(*id), std::string(trimmed), *lastUsedAt});
  }
  return connectors;
}

bool SpaceGuest::SamePerson::isAnswer(std::string_view id) {
  return std::find(answerIDs.begin(), answerIDs.end(), id) != answerIDs.end();
}

std::optional<SpaceGuest::SamePerson> SpaceGuest::SamePerson::read(JSONValueRef json) {
  if (!isNonEmptyObject(json)) return std::nullopt;
  auto id = JSONValue::readText(json["id"]);
  if (!id || !atMost(*id, 40) || !isQuestionID(*id)) return std::nullopt;
  auto state = JSONValue::readText(json["state"]);
  if (!state || !isQuestionState(*state)) return std::nullopt;
  auto headline = JSONValue::readText(json["headline"]);
  if (!headline || !atMost(*headline, 1000)) return std::nullopt;

  SamePerson question{std::move(*id), std::move(*state),
                      JSONValue::readText(json["person"]["name"]).value_or(""),
                      std::move(*headline), {}, {}};
  for (const JSONValue& element : JSONValue::readItems(json["facts"], maxFacts)) {
    if (auto fact = JSONValue::readText(element); fact && atMost(*fact, 1000)) {
      question.facts.push_back(std::move(*fact));
    }
  }
  std::unordered_set<std::string> seen;
  for (const JSONValue& element : JSONValue::readItems(json["answers"], maxAnswersRead)) {
    if (!isNonEmptyObject(element)) continue;
    auto answerID = JSONValue::readText(element["id"]);
    if (!answerID || !isAnswer(*answerID) || !seen.insert(*answerID).second) continue;
    auto label = JSONValue::readText(element["label"]);
    if (!label || !atMost(*label, 80)) continue;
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
  return path == kAccountPart;
}

std::optional<SpaceGuest> SpaceGuest::read(JSONValueRef json) {
  if (!isNonEmptyObject(json)) return std::nullopt;
  auto id = JSONValue::readText(json["guestId"]);
  if (!id || !SpacesAPI::isID(*id) || !atMost(*id, 40)) return std::nullopt;
  auto introductionID = JSONValue::readText(json["introductionId"]);
  if (!introductionID || !SpacesAPI::isID(*introductionID)) return std::nullopt;
  auto name = JSONValue::readText(json["name"]);
  if (!name) return std::nullopt;

  SpaceGuest guest;
  guest.id = std::move(*id);
  guest.introductionID = std::move(*introductionID);
  guest.name = std::move(*name);
  guest.status = JSONValue::readText(json["status"]).value_or("open");
  guest.linkKind = JSONValue::readText(json["linkKind"]).value_or("space");
  guest.live = json["live"].boolValue().value_or(true);
  guest.openedAt = time(json["openedAt"]);
  guest.lastVisitAt = time(json["lastVisitAt"]);
  guest.cameBackVia = rawText(json["cameBackVia"]);
  guest.namedLike = JSONValue::readText(json["namedLike"]);
  guest.waitingAgent = JSONValue::readText(json["waitingAgent"]);
  guest.agents = Agent::list(json["agents"]);
  guest.connectors = Connector::list(json["connectors"]);
  guest.samePerson = SamePerson::read(json["samePerson"]);
  if (auto path = JSONValue::readText(json["accountPath"]);
      path && isAccountPath(*path, guest.id)) {
    guest.accountPath = std::move(path);
  }
  guest.signUp = rawText(json["signUp"]);
  return guest;
}

}  // namespace velto
