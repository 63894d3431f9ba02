// The operations of SpacesAPI on a cap in a space and on making a cap.
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_cap.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/spaces_api.h"

namespace velto {

using reading::hasCharacters;
using spaces_internal::kTimeout;

namespace {

#define VELTO_SPACES_REQUIRE_CAP_IN_SPACE(capID, spaceID) \
  VELTO_REQUIRE(SpacesAPI::isID(spaceID) && !(capID).empty(), "a cap in a space")

}  // namespace

std::string SpacesAPI::ask(const std::string& capID, const std::string& spaceID,
                           const std::optional<std::string>& question) const {
  VELTO_SPACES_REQUIRE_CAP_IN_SPACE(capID, spaceID);
  VELTO_REQUIRE(!question || hasCharacters(*question, 1, 2000),
                       "a question, when there is one");
  JSONValue::Object input{{"spaceId", spaceID}, {"capId", capID}};
  if (question) input.insertOrAssign("question", *question);
  const auto answer =
      tools.call<JSONValue>("velto_space_cap", JSONValue(std::move(input)), kTimeout);
  auto text = JSONValue::readText(answer["answer"]);
  if (!text) text = JSONValue::readText(answer["description"]);
  if (!text) throw VeltoError::unreadable("velto_space_cap");
  return std::move(*text);
}

std::vector<std::string> SpacesAPI::setCallable(const std::string& capID,
                                                const std::string& spaceID, bool callable) const {
  VELTO_SPACES_REQUIRE_CAP_IN_SPACE(capID, spaceID);
  const auto answer = tools.call<JSONValue>(
      "velto_space_cap_update",
      JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"capId", capID}, {"callable", callable}}),
      kTimeout);
  std::vector<std::string> revoked;
  for (const JSONValue& element :
       reading::items(answer["revoked"], space_reading::listBound)) {
    auto text =
        element.object() ? JSONValue::readText(element["title"]) : JSONValue::readText(element);
    if (text) revoked.push_back(std::move(*text));
  }
  return revoked;
}

bool SpacesAPI::setGuests(const std::string& capID, const std::string& spaceID, bool guests) const {
  VELTO_SPACES_REQUIRE_CAP_IN_SPACE(capID, spaceID);
  const auto answer = tools.call<JSONValue>(
      "velto_space_cap_update",
      JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"capId", capID}, {"guests", guests}}),
      kTimeout);
  return reading::flag(answer["spaceCap"]["guests"], guests);
}

JSONValue SpacesAPI::remove(const std::string& spaceID, const std::string& capID) const {
  VELTO_REQUIRE(isID(spaceID) && isID(capID), "a space and a cap, by their ids");
  return tools.call<JSONValue>("velto_space_remove",
                               JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"capId", capID}}),
                               kTimeout);
}

SpaceCapMade SpacesAPI::makeCap(const std::string& versionID, const std::string& label,
                                std::optional<std::int64_t> ttlSeconds) const {
  VELTO_REQUIRE(isID(versionID), "a draft is named by its version's id");
  VELTO_REQUIRE(text::characterCount(label) <= 80, "a label of at most 80 characters");
  VELTO_REQUIRE(!ttlSeconds || *ttlSeconds > 0,
                       "a cap lasts some seconds, or until it is revoked");
  JSONValue::Object input{{"versionId", versionID}, {"label", label}};
  if (ttlSeconds) {
    input.insertOrAssign("ttlSeconds", *ttlSeconds);
  } else {
    input.insertOrAssign("forever", true);
  }
  const auto answer =
      tools.call<JSONValue>("velto_make_cap", JSONValue(std::move(input)), kTimeout);
  auto made = SpaceCapMade::read(answer);
  if (!made) throw VeltoError::unreadable("velto_make_cap");
  return std::move(*made);
}

}  // namespace velto
