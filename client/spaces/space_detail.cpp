// The detail of one space and the records it carries, with their readers.
#include "client/spaces/space_detail.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

using space_reading::listBound;

namespace {

// One extractor serves both halves of the "each id once" rule: the reader drops repeats with it
// and make checks the result with it, so the two can't disagree on what counts as the same record.
// The spelled-out reference return type matters, since a plain lambda would return a copy of the
// string on each call.
const auto memberID = [](const SpaceMember& m) -> const std::string& { return m.id; };
const auto capID = [](const SpaceCap& c) -> const std::string& { return c.id; };

}  // namespace

SpaceMember SpaceMember::make(SpaceMember fields) {
  VELTO_PRE(!fields.id.empty() && !fields.name.empty(), "a member has an id and a name");
  VELTO_PRE(fields.caps >= 0, "a count");
  // A by-value parameter is moved out on return, so the strings are not copied here.
  return fields;
}

std::optional<SpaceMember> SpaceMember::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  // The id is settled first because nothing else can tell one member from another; an entry
  // without it is given up before its other fields are looked at.
  auto id = identifierText(json["userId"]);
  if (!id) return std::nullopt;
  // Built directly rather than through make, so the fallbacks here are what keep the fields within
  // its rules. The role is compared as an optional: a missing or non-string "role" is an empty
  // optional, which is unequal to "admin", and "Admin" with a capital fails too.
  return SpaceMember{
      .id = std::move(*id),
      .name = JSONValue::readText(json["name"]).value_or(std::string(SpacePersonRef::someoneName)),
      .email = JSONValue::readText(json["email"]),
      .org = JSONValue::readText(json["org"]),
      .admin = json["role"].string() == std::optional<std::string_view>("admin"),
      .you = reading::flag(json["you"]),
      .caps = reading::countOrDigits(json["caps"]),
      .guest = reading::flag(json["guest"]),
      .picture = PersonPicture::read(json["picture"])};
}

SpaceInvite SpaceInvite::make(std::string id, std::string email, std::string name) {
  VELTO_PRE(!id.empty() && !email.empty(), "an invitation to an email");
  // Copies the email instead of moving it, as the line below still needs it for the email field.
  // It has to run before that move.
  if (name.empty()) name = email;
  return SpaceInvite{std::move(id), std::move(email), std::move(name)};
}

std::optional<SpaceInvite> SpaceInvite::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  auto id = identifierText(json["id"]);
  auto email = JSONValue::readText(json["email"]);
  if (!id || !email) return std::nullopt;
  // Kept in its own statement so the fallback copies the email before the call below moves it
  // away. Arguments are evaluated in no fixed order, so folding this into the call could leave the
  // name with an already emptied email.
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
  // Tests whether "on" was a boolean at all, not whether it is true: an "on" of false with an org
  // still gives a shelf, switched off, while a missing "on" gives none.
  if (!on || !org) return std::nullopt;
  return make(*on, std::move(*org));
}

SpaceBuiltCap SpaceBuiltCap::make(std::string id, std::string title,
                                  std::optional<std::string> label, std::string state,
                                  std::vector<std::string> calls,
                                  std::optional<std::string> proxyID) {
  VELTO_PRE(!id.empty() && !title.empty(), "a cap has an id and a title");
  // No program at all is fine; only one that is present yet empty breaks the rule.
  VELTO_PRE(!proxyID || !proxyID->empty(), "a program, when named, by its id");
  return SpaceBuiltCap{std::move(id),    std::move(title), std::move(label),
                       std::move(state), std::move(calls), std::move(proxyID)};
}

std::optional<SpaceBuiltCap> SpaceBuiltCap::read(JSONValueRef json) {
  auto id = identifierText(json["capId"]);
  if (!id) return std::nullopt;
  // Past the id nothing rejects the cap: title and state fall back to fixed words, while label and
  // program stay absent when the answer has none.
  return make(std::move(*id),
              JSONValue::readText(json["title"]).value_or(std::string(space_words::untitledCap)),
              JSONValue::readText(json["label"]),
              JSONValue::readText(json["state"]).value_or(std::string(space_words::active)),
              reading::displayTexts(json["calls"], space_reading::listBound),
              JSONValue::readText(json["proxyId"]));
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
  // The version is looked at only once it is known to exist. A 3 stays 3, while 0, -2 or an
  // unreadable value becomes 1, which keeps the "versions count from 1" rule of make from being
  // broken by an answer.
  return make(std::move(*id),
              JSONValue::readText(json["title"]).value_or(std::string(space_words::untitledDraft)),
              version && *version >= 1 ? *version : 1,
              JSONValue::readText(json["status"]).value_or(std::string(space_words::draft)));
}

SpaceDetail SpaceDetail::make(SpaceDetail fields) {
  VELTO_PRE(!fields.id.empty() && !fields.name.empty(), "a space has an id and a name");
  // Only members and caps are held to one entry per id; proposals, offers, invitations, built caps
  // and drafts get no such check here.
  VELTO_PRE(space_reading::idsAreDistinct(fields.members, memberID), "each member once");
  VELTO_PRE(space_reading::idsAreDistinct(fields.caps, capID), "each cap once");
  return fields;
}

// Works at two levels of strictness. The space's own id and name must be there or the whole answer
// is refused with an exception, whereas the readers of single records return nothing for a bad
// entry, which costs that entry alone. The space's own fields come from under "space", most lists
// from beside it.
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
  detail.oversees = reading::flag(you["oversees"]);
  // The inner call supplies the default of the outer one, so "inSpace" wins, then "inBox", then
  // true. For example, "inSpace" false with "inBox" true gives false, "inBox" false alone gives
  // false, and neither gives true.
  detail.inSpace = reading::flag(you["inSpace"], reading::flag(you["inBox"], true));
  detail.members = reading::records(json["members"], listBound, &SpaceMember::read);
  // Must come before make, which reports repeated ids but doesn't remove them. Members with ids a,
  // b, a become a, b, with the values of the first a.
  space_reading::keepFirstOfEachID(detail.members, memberID);
  detail.caps = reading::records(json["caps"], listBound, &SpaceCap::read);
  space_reading::keepFirstOfEachID(detail.caps, capID);
  detail.proposals = reading::records(json["proposals"], listBound, &SpaceProposal::read);
  detail.offers = reading::records(json["offers"], listBound, &SpaceOffer::read);
  detail.invites = reading::records(json["invites"], listBound, &SpaceInvite::read);
  detail.conversationID = identifierText(json["conversationId"]);
  detail.conversationCapID = JSONValue::readText(json["conversationCapId"]);
  detail.memoryCapID = JSONValue::readText(json["memoryCapId"]);
  detail.tags = reading::displayTexts(space["tags"], space_reading::listBound);
  detail.yourTags = reading::displayTexts(space["yourTags"], space_reading::listBound);
  detail.maySetSpaceTags = reading::flag(space["maySetSpaceTags"]);
  detail.builtOn = reading::records(json["builtOn"], listBound, &SpaceBuiltCap::read);
  detail.drafts = reading::records(json["drafts"], listBound, &SpaceDraft::read);
  // An unreadable shelf leaves the field empty and the rest of the detail intact.
  detail.shelf = SpaceShelf::read(space["shelf"]);
  detail.mayRename = reading::flag(space["mayRename"]);
  return make(std::move(detail));
}

}  // namespace velto
