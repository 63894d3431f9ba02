// The operations of SpacesAPI that bring people into a space and take the person into one:
// invitations received and sent, members, and joining by a link or a mailed join link.
#include <utility>

#include "client/conversations/contact_list.h"
#include "client/core/answer_reading.h"
#include "client/core/server_refusal.h"
#include "client/core/no_input.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_invitation.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/spaces_api.h"

namespace velto {

using reading::hasCharacters;
using spaces_internal::isRequestKey;
using spaces_internal::kTimeout;

namespace {

// Both invite operations check their key against this one text, so a bad key is described alike
// whichever way the person is invited.
constexpr std::string_view kRequestKeyRule = "a request key of letters, digits, - and _";

// The outcome of joining from `answer` of `tool`: its "status" and "spaceId" texts, or the
// unreadable failure naming the tool.
SpaceJoined joinedFrom(const JSONValue& answer, std::string_view tool) {
  auto status = JSONValue::readText(answer["status"]);
  auto spaceID = JSONValue::readText(answer["spaceId"]);
  // This check has to come before the two dereferences below, which need both texts present.
  if (!status || !spaceID) throw VeltoError::unreadable(tool);
  return SpaceJoined::make(std::move(*status), std::move(*spaceID));
}

}  // namespace

// Passes SpaceInvitation::read to the list reader, then thins the result to one invitation per id,
// because the id is what answer() later sends back.
std::vector<SpaceInvitation> SpacesAPI::invitations() const {
  const auto answer = tools.call<JSONValue>("velto_invite_list", NoInput{}, kTimeout);
  auto invitations =
      reading::records(answer["received"], space_reading::listBound, &SpaceInvitation::read);
  // The written return type matters: without it the lambda would return a copy of the id on each
  // call.
  const auto invitationID = [](const SpaceInvitation& i) -> const std::string& { return i.id; };
  // Works on the list in place, so the check that follows sees the thinned list. Ids a, b, a leave
  // the first a and b.
  space_reading::keepFirstOfEachID(invitations, invitationID);
  VELTO_ENSURE(space_reading::idsAreDistinct(invitations, invitationID),
                      "each invitation once");
  return invitations;
}

// Sends the trimmed address and hands the server's answer back unread, unlike inviteUserID(),
// which reduces it to one flag.
JSONValue SpacesAPI::inviteEmail(const std::string& spaceID, const std::string& email,
                                 const std::string& key) const {
  // A view into `email`, which outlives the call, so nothing is copied here. The length rule below
  // counts the trimmed text: "  a@b  " counts as 3 characters and passes.
  const std::string_view address = text::trimmed(email);
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  VELTO_REQUIRE(hasCharacters(address, 3, 254), "an email");
  VELTO_REQUIRE(isRequestKey(key), kRequestKeyRule);
  return tools.call<JSONValue>(
      "velto_space_invite",
      JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"email", address}, {"clientRequestKey", key}}),
      kTimeout);
}

// Calls the same tool as inviteEmail() with "userId" in place of "email". The user id is sent
// exactly as given, with no trimming.
bool SpacesAPI::inviteUserID(const std::string& spaceID, const std::string& userID,
                             const std::string& key) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  VELTO_REQUIRE(hasCharacters(userID, 1, 200), "someone, by their user id");
  VELTO_REQUIRE(isRequestKey(key), kRequestKeyRule);
  const auto answer = tools.call<JSONValue>(
      "velto_space_invite",
      JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"userId", userID}, {"clientRequestKey", key}}),
      kTimeout);
  // With no default given, a missing "added" reads as false. So false means only that the answer
  // did not say the person was added; a failed call surfaces as an exception instead.
  return reading::flag(answer["added"]);
}

// Asks the candidates tool first and falls back to the person's own contacts when the server does
// not know that tool. The two paths read different answers, but both end in a plain list of
// contacts.
std::vector<Contact> SpacesAPI::inviteCandidates(const std::string& spaceID) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  // Declared outside the try block so that the block holds only the call and the fallback. The
  // unreadable failure thrown further down therefore cannot be taken for a missing tool.
  JSONValue answer;
  try {
    answer = tools.call<JSONValue>("velto_space_invite_candidates",
                                   JSONValue(JSONValue::Object{{"spaceId", spaceID}}), kTimeout);
  } catch (const VeltoError& error) {
    // Other failures, such as a refusal, go on to the caller as the same exception; falling back
    // on them would hide the failure behind a list of contacts.
    if (error.code != VeltoError::Code::unknownTool) throw;
    // A server without the candidates tool: the person's contacts they have not hidden.
    const auto contactsAnswer = tools.call<JSONValue>(ContactList::tool.data(), NoInput{}, kTimeout);
    // Not const, because the contacts that are kept are moved out of it below.
    ContactList list = ContactList::read(contactsAnswer);
    std::vector<Contact> shown;
    for (auto& contact : list.contacts) {
      if (!contact.hidden) shown.push_back(std::move(contact));
    }
    return shown;
  }
  // Without an array the answer is a failure, not an empty list, so the caller can tell "nobody to
  // invite" from an answer that could not be read. An empty array passes and gives an empty list.
  if (!answer["people"].array()) throw VeltoError::unreadable("velto_space_invite_candidates");
  auto people = reading::records(answer["people"], space_reading::listBound, &Contact::read);
  space_reading::keepFirstOfEachID(people, [](const Contact& c) -> const std::string& { return c.id; });
  return people;
}

// The default for the flag is the reverse of inviteUserID(): an answer without "cancelled" gives
// true, and {"cancelled": false} gives false.
bool SpacesAPI::cancel(const std::string& inviteID) const {
  VELTO_REQUIRE(isID(inviteID), "an invitation is named by its id");
  const auto answer = tools.call<JSONValue>(
      "velto_invite_cancel", JSONValue(JSONValue::Object{{"inviteId", inviteID}}), kTimeout);
  // The call returns only on a 2xx answer, the server's confirmation; an answer that does
  // not say otherwise means the invitation was withdrawn.
  return reading::flag(answer["cancelled"], true);
}

// Serves two changes through one tool, giving a role or taking the person out. The checks make
// sure that exactly one of them is asked for before the input is built.
JSONValue SpacesAPI::setMember(const SpacesSetMemberRequest& request) const {
  const auto& spaceID = request.spaceID;
  const auto& userID = request.userID;
  const auto& role = request.role;
  const auto& remove = request.remove;
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  VELTO_REQUIRE(hasCharacters(userID, 1, 200), "someone, by their user id");
  // Comparing the two as booleans works as an exclusive or. A role with `remove` false holds, as
  // does no role with `remove` true; both together, or neither, break the rule.
  VELTO_REQUIRE(role.has_value() != remove, "a role, or taking them out");
  // The test for no role comes first because a removal carries none, and the comparisons would
  // then dereference an empty optional.
  VELTO_REQUIRE(!role || *role == "admin" || *role == "member", "admin or member");
  JSONValue::Object input{{"spaceId", spaceID}, {"userId", userID}};
  // "role" and "remove" are added only when in use, so the server sees one or the other and never
  // a "remove" of false.
  if (role) input.insertOrAssign("role", *role);
  if (remove) input.insertOrAssign("remove", true);
  return tools.call<JSONValue>("velto_space_member_set", JSONValue(std::move(input)), kTimeout);
}

// Returns whatever status the server gives without comparing it to SpaceJoined::joined, so the
// caller has to look at the status before treating the person as a member.
SpaceJoined SpacesAPI::join(const std::string& link) const {
  const std::string_view trimmedLink = text::trimmed(link);
  VELTO_REQUIRE(hasCharacters(trimmedLink, 1, 2000), "a space's link");
  const auto answer = tools.call<JSONValue>(
      "velto_space_join", JSONValue(JSONValue::Object{{"link", trimmedLink}}), kTimeout);
  return joinedFrom(answer, "velto_space_join");
}

SpaceJoined SpacesAPI::acceptJoin(const std::string& token) const {
  // The setting is checked before the token because the next rule leans on it: an empty prefix
  // would match the start of any token.
  VELTO_REQUIRE(SpacesSettings::isJoinTokenPrefix(settings.joinTokenPrefix),
                       "a join-token prefix of three lower-case letters and _");
  // The 60 characters include the prefix.
  VELTO_REQUIRE(token.starts_with(settings.joinTokenPrefix) &&
                           text::characterCount(token) <= 60,
                       "a mailed join link's token");
  const auto answer = tools.call<JSONValue>(
      "velto_join_accept", JSONValue(JSONValue::Object{{"token", token}}), kTimeout);
  SpaceJoined joined = joinedFrom(answer, "velto_join_accept");
  // The server has acted: what it says happened is returned, the broken rule reported.
  if (joined.status != SpaceJoined::joined) {
    reading::reportBrokenRule("velto_join_accept", "status", "the person joined");
  }
  return joined;
}

// Sends yes or no to an invitation. An empty result means it was declined; an accepted one returns
// the id of the space or throws, so the caller never has to guess between the two.
std::optional<std::string> SpacesAPI::answer(const std::string& invitationID, bool accept) const {
  VELTO_REQUIRE(isID(invitationID), "an invitation is named by its id");
  const auto answer = tools.call<JSONValue>(
      "velto_invite_answer",
      JSONValue(JSONValue::Object{{"inviteId", invitationID}, {"accept", accept}}), kTimeout);
  // A decline needs nothing from the answer, so it returns before the space is looked for;
  // otherwise an answer without a space would turn a successful decline into a failure.
  if (!accept) return std::nullopt;
  auto spaceID = JSONValue::readText(answer["space"]["id"]);
  if (!spaceID) throw VeltoError::unreadable("velto_invite_answer");
  return spaceID;
}

}  // namespace velto
