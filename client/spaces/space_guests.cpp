// The guest operations of SpacesAPI: listing, removing, the same-person answer and the
// signed-in browser pages of a guest's account and of the guest preview.
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "client/account/account_api.h"
#include "client/core/answer_reading.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_guest.h"
#include "client/spaces/spaces_api.h"
#include "client/world/world_id.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

// Goes with the three tool calls in this file; the two handoffs run through AccountAPI and do not
// pass it.
constexpr double kTimeout = 30;
constexpr const char* kGuestsTool = "velto_space_guests";
// These three parts repeat the ones SpaceGuest::isAccountPath uses in space_guest.cpp, so a change
// to the path's form has to be made in both places.
constexpr std::string_view kSpacePrefix = "/spaces/";
constexpr std::string_view kGuestsPart = "/guests/";
constexpr std::string_view kAccountPart = "/account";

// The space's id is the whole input, with no page or cursor, so guests() makes a single call and
// its caller learns of further guests only through `more`.
struct GuestsInput {
  std::string spaceId;
};
VELTO_STORED_FIELDS(GuestsInput, spaceId)

struct RemoveInput {
  std::string spaceId;
  std::string guestId;
  std::optional<std::string> agentId;
};
VELTO_STORED_FIELDS(RemoveInput, spaceId, guestId, agentId)

struct SamePersonInput {
  // Filled by position from four strings, with the space first, although samePerson takes the
  // guest first and the space last. Swapped values would still compile.
  std::string spaceId;
  std::string guestId;
  std::string questionId;
  std::string answer;
};
VELTO_STORED_FIELDS(SamePersonInput, spaceId, guestId, questionId, answer)

// "/spaces/<ULID>/guests/<ULID>/account", compared as plain text.
bool isGuestAccountPath(std::string_view path) {
  // The guest's id starts at 8 + 26 + 8 = 42.
  const std::size_t guestStart = kSpacePrefix.size() + 26 + kGuestsPart.size();
  // The whole path is then 42 + 26 + 8 = 76 characters. Fixing the length first keeps each substr
  // below in range and leaves no room for extra text: a path ending in "/account?x" has 78 and
  // fails.
  if (path.size() != guestStart + 26 + kAccountPart.size()) return false;
  // Both ids must be ULIDs here, whereas SpaceGuest::isAccountPath compares the guest's id with
  // the one it is given.
  return path.starts_with(kSpacePrefix) && WorldID::ulid(path.substr(kSpacePrefix.size(), 26)) &&
         path.substr(kSpacePrefix.size() + 26, kGuestsPart.size()) == kGuestsPart &&
         WorldID::ulid(path.substr(guestStart, 26)) && path.ends_with(kAccountPart);
}

}  // namespace

SpaceGuestList SpacesAPI::guests(const std::string& spaceID) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  const auto answer = tools.call<JSONValue>(kGuestsTool, GuestsInput{spaceID}, kTimeout);
  const JSONValueRef listed = answer["guests"];
  // A "guests" that is not an array is an error, while an empty array is a valid answer with no
  // guests. The caller can thus tell the two apart.
  if (listed.array() == nullptr) throw VeltoError::unreadable(kGuestsTool);
  SpaceGuestList list;
  std::unordered_set<std::string> ids;
  for (const JSONValue& element : reading::items(listed, SpaceGuestList::maxRead)) {
    auto guest = SpaceGuest::read(element);
    // An unreadable element never claims an id, so the first readable guest with an id wins. The
    // set holds its own copy of the id, which lets the guest be moved out afterwards.
    if (guest && ids.insert(guest->id).second) list.guests.push_back(std::move(*guest));
  }
  // The set and the list grow together, so this can fail only if the loop changes; a list with
  // repeats is then thrown away instead of returned.
  if (!VELTO_POST(ids.size() == list.guests.size(), "each guest once")) {
    throw UnexpectedFailure();
  }
  list.more = reading::flag(answer["more"]);
  list.mine = reading::flag(answer["mine"]);
  return list;
}

std::optional<std::string> SpacesAPI::removeGuest(const std::string& guestID,
                                                  const std::optional<std::string>& agentID,
                                                  const std::string& spaceID) const {
  VELTO_REQUIRE(isID(spaceID) && !guestID.empty(), "a space and a guest of it");
  const auto answer = tools.call<JSONValue>(
      "velto_space_guest_remove", RemoveInput{spaceID, guestID, agentID}, kTimeout);
  // None means only that the answer held no readable note; a failed call throws instead.
  return JSONValue::readText(answer["note"]);
}

std::optional<std::string> SpacesAPI::samePerson(const std::string& guestID,
                                                 const std::string& question,
                                                 const std::string& answer,
                                                 const std::string& spaceID) const {
  // The 40-character limit matches the one SamePerson::read puts on a question's id, so an id it
  // returned fits here.
  VELTO_REQUIRE(isID(spaceID) && isID(guestID) && !question.empty() &&
                           text::characterCount(question) <= 40 &&
                           SpaceGuest::SamePerson::isAnswer(answer),
                       "a guest of a space, the question as read, and an answer the server takes");
  const auto said = tools.call<JSONValue>("velto_space_guest_same_person",
                                          SamePersonInput{spaceID, guestID, question, answer},
                                          kTimeout);
  return JSONValue::readText(said["note"]);
}

std::string SpacesAPI::guestAccountHandoff(const std::string& path) const {
  VELTO_REQUIRE(isGuestAccountPath(path), "a guest account review path");
  // The path is handed over only after the full check above, because the page opens signed in;
  // just the address is kept from the result.
  return AccountAPI{tools}.handoff(HandoffTarget::browser, path).url;
}

// Takes the space's id and builds the path itself, where guestAccountHandoff is given a finished
// path and checks it.
std::string SpacesAPI::guestPreviewHandoff(const std::string& spaceID) const {
  // The id goes into a path the browser opens signed in: only a space id's own form, so
  // "/", "?", "#" or ".." cannot lead it to another page.
  VELTO_REQUIRE(isID(spaceID) && WorldID::ulid(spaceID), "a space is named by its id");
  return AccountAPI{tools}.handoff(HandoffTarget::browser, "/spaces/" + spaceID + "/guest-preview")
      .url;
}

}  // namespace velto
