// The operations of SpacesAPI that make a space, change it, leave it, choose the org the
// person acts as in it, and read the person's org standing.
#include <algorithm>
#include <utility>

#include "client/account/account_api.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_here_as.h"
#include "client/spaces/space_made.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/spaces_api.h"

namespace velto {

using reading::hasCharacters;
using spaces_internal::isOrgID;
using spaces_internal::isRequestKey;
using spaces_internal::kTimeout;

SpaceMade SpacesAPI::create(const SpacesCreateRequest& request) const {
  const auto& name = request.name;
  const auto& about = request.about;
  const auto& preset = request.preset;
  const auto& draft = request.draft;
  const auto& draftVersion = request.draftVersion;
  const auto& key = request.key;
  const auto& org = request.org;
  const std::string_view trimmedName = text::trimmed(name);
  VELTO_REQUIRE(hasCharacters(trimmedName, 1, 80),
                       "a space has a name of up to 80 characters");
  VELTO_REQUIRE(!about || text::characterCount(*about) <= 1000,
                       "what it is for, in at most 1,000 characters");
  VELTO_REQUIRE(!(preset && draft), "a preset or a draft, never both");
  VELTO_REQUIRE(isRequestKey(key), "a request key of letters, digits, - and _");
  VELTO_REQUIRE(!org || isOrgID(*org), "an org by its id");

  JSONValue::Object input{{"name", trimmedName}, {"clientRequestKey", key}};
  if (about && !text::trimmed(*about).empty()) input.insertOrAssign("about", text::trimmed(*about));
  if (preset) input.insertOrAssign("preset", *preset);
  if (draft) input.insertOrAssign("draft", *draft);
  if (draftVersion) input.insertOrAssign("draftVersion", *draftVersion);
  if (org) input.insertOrAssign("org", *org);
  const auto answer =
      tools.call<JSONValue>("velto_space_create", JSONValue(std::move(input)), kTimeout);
  auto id = identifierText(answer["space"]["id"]);
  if (!id) throw VeltoError::unreadable("velto_space_create");
  return SpaceMade::make(std::move(*id), answer["security"], RowOrg::read(answer["org"]));
}

JSONValue SpacesAPI::update(const std::string& spaceID, const std::optional<std::string>& about,
                            const std::optional<std::vector<std::string>>& tags,
                            std::optional<bool> shelf) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  VELTO_REQUIRE(about || tags || shelf,
                       "what it is for, its tags, or whether it's a shelf");
  VELTO_REQUIRE(!about || text::characterCount(*about) <= 1000,
                       "what it is for, in at most 1,000 characters");
  VELTO_REQUIRE(!tags || (tags->size() <= 20 &&
                                 std::all_of(tags->begin(), tags->end(),
                                             [](const std::string& tag) {
                                               return hasCharacters(tag, 1, 40);
                                             })),
                       "at most 20 tags of up to 40 characters");
  JSONValue::Object input{{"spaceId", spaceID}};
  if (about) input.insertOrAssign("about", *about);
  if (tags) {
    JSONValue::Array list;
    for (const auto& tag : *tags) list.emplace_back(tag);
    input.insertOrAssign("tags", std::move(list));
  }
  if (shelf) input.insertOrAssign("shelf", *shelf);
  return tools.call<JSONValue>("velto_space_update", JSONValue(std::move(input)), kTimeout);
}

JSONValue SpacesAPI::rename(const std::string& spaceID, const std::string& name) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  VELTO_REQUIRE(!text::trimmed(name).empty() && text::characterCount(name) <= 80,
                       "a name of up to 80 characters");
  return tools.call<JSONValue>("velto_space_update",
                               JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"name", name}}),
                               kTimeout);
}

std::string SpacesAPI::leave(const SpacesLeaveRequest& request) const {
  const auto& spaceID = request.spaceID;
  const auto& close = request.close;
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  JSONValue::Object input{{"spaceId", spaceID}};
  if (close) input.insertOrAssign("close", true);
  const auto answer =
      tools.call<JSONValue>("velto_space_leave", JSONValue(std::move(input)), kTimeout);
  auto status = JSONValue::readText(answer["status"]);
  if (status) return std::move(*status);
  return close ? "closed" : "left";
}

SpaceHereAs SpacesAPI::hereAs(const std::string& spaceID, const std::string& orgID) const {
  VELTO_REQUIRE(isID(spaceID), "a space, by its id");
  VELTO_REQUIRE(isOrgID(orgID), "an org by its id");
  const auto answer = tools.call<JSONValue>(
      "velto_space_as", JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"orgId", orgID}}),
      kTimeout);
  auto org = RowOrg::read(answer["as"]);
  if (!org) throw VeltoError::unreadable("velto_space_as");
  const auto count =
      static_cast<std::int64_t>(reading::items(answer["capsOut"], SpaceHereAs::maxCapsOut).size());
  VELTO_ENSURE(count >= 0, "a count of caps");
  return SpaceHereAs{std::move(*org), count};
}

bool SpacesAPI::orgAdmin() const {
  const AccountStatus status = AccountAPI{tools}.status();
  return status.org && status.org->admin == true;
}

SpaceMakerStatus SpacesAPI::makerStatus() const {
  const AccountStatus status = AccountAPI{tools}.status();
  if (!status.org) return SpaceMakerStatus{.admin = true, .org = std::nullopt};
  return SpaceMakerStatus{.admin = status.org->admin.value_or(true), .org = status.org->name};
}

}  // namespace velto
