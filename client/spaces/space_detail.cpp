// The detail of one space and the records it carries, with their readers.
#include "client/spaces/space_detail.h"

#include <utility>

#include "client/core/velto_error.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

const auto memberID = [](const SpaceMember& m) -> const std::string& { return m.id; };
const auto capID = [](const SpaceCap& c) -> const std::string& { return c.id; };

// Every element of `json` that `Reader::read` reads, in order.
template <typename T>
std::vector<T> readList(JSONValueRef json) {
  std::vector<T> list;
  for (const JSONValue& element : space_reading::items(json)) {
    if (auto value = T::read(element)) list.push_back(std::move(*value));
  }
  return list;
}

}  // namespace

SpaceMember SpaceMember::make(SpaceMember fields) {
  VELTO_PRE(!fields.id.empty() && !fields.name.empty(), "a member has an id and a name");
  VELTO_PRE(fields.caps >= 0, "a count");
  return fields;
}

std::optional<SpaceMember> SpaceMember::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto id = identifierText(json["userId"]);
  if (!id) return std::nullopt;
  return SpaceMember{
      .id = std::move(*id),
      .name = JSONValue::readText(json["name"]).value_or(std::string(SpacePersonRef::someoneName)),
      .email = JSONValue::readText(json["email"]),
      .org = JSONValue::readText(json["org"]),
      .admin = json["role"].string() == std::optional<std::string_view>("admin"),
      .you = space_reading::flag(json["you"]),
      .caps = space_reading::count(json["caps"]),
      .guest = space_reading::flag(json["guest"]),
      .picture = PersonPicture::read(json["picture"])};
}

SpaceInvite SpaceInvite::make(std::string id, std::string email, std::string name) {
  VELTO_PRE(!id.empty() && !email.empty(), "an invitation to an email");
  if (name.empty()) name = email;
  return SpaceInvite{std::move(id), std::move(email), std::move(name)};
}

std::optional<SpaceInvite> SpaceInvite::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto id = identifierText(json["id"]);
  auto email = JSONValue::readText(json["email"]);
  if (!id || !email) return std::nullopt;
  auto name = JSONValue::readText(json["name"]).value_or(*email);
  return make(std::move(*id), std::move(*email), std::move(name));
}

SpaceShelf SpaceShelf::make(bool on, std::string org) {
  VELTO_PRE(!org.empty(), "a shelf names its organization");
  return SpaceShelf{on, std::move(org)};
}

std::optional<SpaceShelf> SpaceShelf::read(JSONValueRef json) {
  const auto on = json["on"].boolValue();
  auto org = JSONValue::readText(json["org"]);
  if (!on || !org) return std::nullopt;
  return make(*on, std::move(*org));
}

SpaceBuiltCap SpaceBuiltCap::make(std::string id, std::string title,
                                  std::optional<std::string> label, std::string state,
                                  std::vector<std::string> calls,
                                  std::optional<std::string> proxyID) {
  VELTO_PRE(!id.empty() && !title.empty(), "a cap has an id and a title");
  VELTO_PRE(!proxyID || !proxyID->empty(), "a program, when named, by its id");
  return SpaceBuiltCap{std::move(id),    std::move(title), std::move(label),
                       std::move(state), std::move(calls), std::move(proxyID)};
}

std::optional<SpaceBuiltCap> SpaceBuiltCap::read(JSONValueRef json) {
  auto id = identifierText(json["capId"]);
  if (!id) return std::nullopt;
  return make(std::move(*id),
              JSONValue::readText(json["title"]).value_or(std::string(space_words::untitledCap)),
              JSONValue::readText(json["label"]),
              JSONValue::readText(json["state"]).value_or(std::string(space_words::active)),
              space_reading::textList(json["calls"]), JSONValue::readText(json["proxyId"]));
}

SpaceDraft SpaceDraft::make(std::string id, std::string title, std::int64_t version,
                            std::string status) {
  VELTO_PRE(!id.empty() && !title.empty(), "a draft has an id and a title");
  VELTO_PRE(version >= 1, "versions count from 1");
  return SpaceDraft{std::move(id), std::move(title), version, std::move(status)};
}

std::optional<SpaceDraft> SpaceDraft::read(JSONValueRef json) {
  auto id = identifierText(json["versionId"]);
  if (!id) return std::nullopt;
  const auto version = JSONValue::readInt(json["version"]);
  return make(std::move(*id),
              JSONValue::readText(json["title"]).value_or(std::string(space_words::untitledDraft)),
              version && *version >= 1 ? *version : 1,
              JSONValue::readText(json["status"]).value_or(std::string(space_words::draft)));
}

SpaceDetail SpaceDetail::make(SpaceDetail fields) {
  VELTO_PRE(!fields.id.empty() && !fields.name.empty(), "a space has an id and a name");
  VELTO_PRE(space_reading::idsAreDistinct(fields.members, memberID), "each member once");
  VELTO_PRE(space_reading::idsAreDistinct(fields.caps, capID), "each cap once");
  return fields;
}

SpaceDetail SpaceDetail::read(JSONValueRef json) {
  const JSONValueRef space = json["space"];
  auto id = JSONValue::readText(space["id"]);
  auto name = JSONValue::readText(space["name"]);
  if (!id || !name) throw VeltoError::unreadable("velto_space_show");
  const JSONValueRef you = space["you"];

  SpaceDetail detail;
  detail.id = std::move(*id);
  detail.name = std::move(*name);
  detail.about = JSONValue::readText(space["about"]);
  detail.runBy = JSONValue::readText(space["runBy"]);
  detail.role = JSONValue::readText(you["role"]);
  detail.oversees = space_reading::flag(you["oversees"]);
  const auto inSpace = you["inSpace"].boolValue();
  detail.inSpace = inSpace ? *inSpace : space_reading::flag(you["inBox"], true);
  detail.members = readList<SpaceMember>(json["members"]);
  space_reading::keepFirstOfEachID(detail.members, memberID);
  detail.caps = readList<SpaceCap>(json["caps"]);
  space_reading::keepFirstOfEachID(detail.caps, capID);
  detail.proposals = readList<SpaceProposal>(json["proposals"]);
  detail.offers = readList<SpaceOffer>(json["offers"]);
  detail.invites = readList<SpaceInvite>(json["invites"]);
  detail.conversationID = identifierText(json["conversationId"]);
  detail.conversationCapID = JSONValue::readText(json["conversationCapId"]);
  detail.memoryCapID = JSONValue::readText(json["memoryCapId"]);
  detail.tags = space_reading::textList(space["tags"]);
  detail.yourTags = space_reading::textList(space["yourTags"]);
  detail.maySetSpaceTags = space_reading::flag(space["maySetSpaceTags"]);
  detail.builtOn = readList<SpaceBuiltCap>(json["builtOn"]);
  detail.drafts = readList<SpaceDraft>(json["drafts"]);
  detail.shelf = SpaceShelf::read(space["shelf"]);
  detail.mayRename = space_reading::flag(space["mayRename"]);
  return make(std::move(detail));
}

}  // namespace velto
