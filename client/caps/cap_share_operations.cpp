// The operations of CapsAPI on a cap's share link and the introductions it brought: reading,
// making and stopping the link, deciding and ending introductions, and removing an agent of
// an introduced guest from a space.
#include <string>
#include <utility>

#include "client/caps/cap_share_link.h"
#include "client/caps/caps_api.h"
#include "client/core/server_refusal.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::size_t kLongestIntroduction = 40;

JSONValue capInput(const std::string& capId) {
  return JSONValue::Object{{"capId", capId}};
}

}  // namespace

CapShareLink CapsAPI::shareLink(const std::string& capId) const {
  VELTO_REQUIRE(text::hasCharacterCount(capId, 1, maxCapID), "a cap is named by its id");
  const JSONValue answer = tools.call<JSONValue>("velto_cap_share_show", capInput(capId), kTimeout);
  return CapShareLink::read(answer, false);
}

CapShareLink CapsAPI::share(const std::string& capId) const {
  VELTO_REQUIRE(text::hasCharacterCount(capId, 1, maxCapID), "a cap is named by its id");
  const JSONValue answer = tools.call<JSONValue>("velto_cap_share", capInput(capId), kTimeout);
  CapShareLink link = CapShareLink::read(answer, true);
  // The server has made the link by now: a missing address is reported and the link returned
  // as the server gave it, so the host can read it again.
  if (!link.url) {
    reading::reportBrokenRule("velto_cap_share", "url", "a share link has its address");
  }
  return link;
}

JSONValue CapsAPI::stopShare(const std::string& capId) const {
  VELTO_REQUIRE(text::hasCharacterCount(capId, 1, maxCapID), "a cap is named by its id");
  return tools.call<JSONValue>("velto_cap_share_revoke", capInput(capId), kTimeout);
}

JSONValue CapsAPI::endIntroduction(const std::string& introductionID) const {
  VELTO_REQUIRE(text::hasCharacterCount(introductionID, 1, kLongestIntroduction),
                     "an introduction, by its id");
  return tools.call<JSONValue>("velto_cap_share_end",
                               JSONValue(JSONValue::Object{{"introductionId", introductionID}}),
                               kTimeout);
}

JSONValue CapsAPI::decideIntroduction(const std::string& introductionID, bool admit) const {
  VELTO_REQUIRE(text::hasCharacterCount(introductionID, 1, kLongestIntroduction),
                     "an introduction, by its id");
  return tools.call<JSONValue>(
      "velto_cap_share_decide",
      JSONValue(JSONValue::Object{{"introductionId", introductionID}, {"admit", admit}}),
      kTimeout);
}

std::optional<std::string> CapsAPI::removeGuestAgent(const std::string& spaceID,
                                                     const std::string& introductionID,
                                                     const std::string& agentID) const {
  VELTO_REQUIRE(SpacesAPI::isID(spaceID) && !introductionID.empty() && !agentID.empty(),
                     "an agent of a guest, by their ids");
  const SpacesAPI spaces{tools};
  const SpaceGuestList listed = spaces.guests(spaceID);
  for (const SpaceGuest& guest : listed.guests) {
    if (guest.introductionID == introductionID) {
      return spaces.removeGuest(guest.id, agentID, spaceID);
    }
  }
  throw VeltoError(VeltoError::Code::notFound, "That guest isn't here any more.", {.status = 404});
}

}  // namespace velto
