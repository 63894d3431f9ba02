// The operations of ChatAPI beside the history read: the heads of many viewer copies at
// once, and finding a message of a space's conversation (an anchor, or the person's message
// before or after it) with the discussion it lies in.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_history_inventory.h"
#include "client/conversations/conversation_history_read.h"
#include "client/conversations/conversation_history_read_context.h"
#include "client/conversations/conversation_open.h"
#include "client/core/clock.h"
#include "client/core/core_client.h"
#include "client/core/http_answer.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::size_t kMaximumCopies = 64;
constexpr std::string_view kHeadsRoute = "/api/v1/conversations/freshness";
constexpr std::int64_t kLocateBytes = 2'097'152;
constexpr std::string_view kNoAccount = "Connect the original account.";
constexpr std::string_view kHeadScope = "conversation history head scope";
constexpr std::string_view kWaypoint = "human message waypoint";
constexpr std::string_view kWaypointDestination = "human message waypoint destination";
constexpr std::string_view kWaypointWindow = "human message waypoint window";

// Whether `ids` are 1 to 64 distinct (as exact text) UUIDs.
bool isBoundedCopySet(const std::vector<std::string>& ids) {
  if (ids.empty() || ids.size() > kMaximumCopies) return false;
  std::set<std::string_view> seen;
  for (const std::string& id : ids) {
    // insert() reports a repeat through `second`, so one pass checks both the form and the
    // uniqueness of the ids.
    if (!isUUIDString(id) || !seen.insert(id).second) return false;
  }
  return true;
}

}  // namespace

// Asks for all copies in one request, then accepts the answer only as a finished "copies" listing
// for the expected account that names nothing outside the request. A copy that was asked for but
// not answered is no failure here, so the result can be shorter than the request.
std::vector<ConversationHistoryHead> ChatAPI::historyHeads(
    const std::vector<std::string>& conversationIDs) const {
  VELTO_REQUIRE(isBoundedCopySet(conversationIDs), "a bounded unique set of viewer copies");
  // The account must be known before sending: it goes into the query and is what the answer is
  // compared with.
  if (!expectedAccount) {
    throw VeltoError(VeltoError::Code::unauthorized, std::string(kNoAccount));
  }
  std::string ids;
  // `ids` is empty only before the first id, so commas fall between ids and not at the ends: A and
  // B give "A,B".
  for (const std::string& id : conversationIDs) ids += (ids.empty() ? "" : ",") + id;
  // Read as sent: the inventory's keys are snake_case, which get() would rewrite.
  const HTTPAnswer sent = core->boundedGet(
      kHeadsRoute,
      {URLQueryItem{"ids", std::move(ids)}, URLQueryItem{"expectedAccount", *expectedAccount}},
      {}, core->answerBound);
  const std::optional<JSONValue> parsed = JSONValue::tryParse(sent.data);
  if (!parsed) throw VeltoError::unreadable(kHeadsRoute);
  const JSONValue& answer = *parsed;
  if (answer["scope"].string() != "copies") throw VeltoError::unreadable(kHeadScope);
  const std::string account = text::lowercased(*expectedAccount);
  // A key that is missing or not text counts as no match, not as a failure of its own.
  const auto names = [&](std::string_view key) {
    const auto named = answer[key].string();
    return named && text::lowercased(*named) == account;
  };
  // Either key may carry the account; the answer is refused only when neither matches.
  if (!names("account_id") && !names("viewer_id")) throw VeltoError::unreadable(kHeadScope);
  ConversationHistoryInventory inventory = ConversationHistoryInventory::read(answer);
  // This call sends one request and follows no continuation, so an inventory with a `next` is
  // refused instead of being returned as if it were whole.
  if (inventory.next) throw VeltoError::unreadable(kHeadScope);
  // Both sides are lowercased, so an id sent in capitals still matches a head that comes back in
  // small letters.
  std::set<std::string> asked;
  for (const std::string& id : conversationIDs) asked.insert(text::lowercased(id));
  for (const ConversationHistoryHead& head : inventory.heads) {
    if (!asked.contains(text::lowercased(head.id))) throw VeltoError::unreadable(kHeadScope);
  }
  return std::move(inventory.heads);
}

// Makes one history request and checks its answer in three steps: the id of the message sought,
// the discussion root it lies under, and a window that must really hold that message. Each step
// uses what the one before settled, so their order matters, and a failure in any of them throws
// without a partial result.
ChatAPI::LocatedMessage ChatAPI::locateSpaceMessage(std::string_view space,
                                                    std::optional<std::string_view> discussion,
                                                    std::string_view at,
                                                    std::optional<bool> neighboringHuman) const {
  VELTO_REQUIRE(ConversationOpen::supportsTarget(space) && isUUIDString(at) &&
                    (!discussion || isUUIDString(*discussion)),
                "a Space, exact anchor and selected root");
  if (!expectedAccount) {
    throw VeltoError(VeltoError::Code::unauthorized, std::string(kNoAccount));
  }
  // One optional carries three cases: none asks for the anchor itself, true for the person's
  // message after it, false for the one before it.
  const char* anchor = !neighboringHuman ? "around"
                       : *neighboringHuman ? "next_human"
                                           : "previous_human";
  std::vector<URLQueryItem> query{{"expectedAccount", *expectedAccount},
                                  {"access", "live"},
                                  {"limit", "1"},
                                  {anchor, std::string(at)},
                                  {"fold", "roots"}};
  if (discussion) query.push_back({"discussion_id", std::string(*discussion)});
  const std::string path = "/api/v1/conversations/" + std::string(space) + "/history";
  const HTTPAnswer answer = core->boundedGet(path, query, {}, kLocateBytes);
  const std::optional<JSONValue> json = JSONValue::tryParse(answer.data);
  if (!json) throw VeltoError::unreadable(path);

  // Without a neighbour request the anchor stays the candidate; with one, the answer has to name
  // the message in "waypoint_id".
  std::string candidate(at);
  if (neighboringHuman) {
    const auto waypoint = (*json)["waypoint_id"].string();
    if (!waypoint) throw VeltoError::unreadable(kWaypoint);
    candidate = std::string(*waypoint);
  }
  // A neighbour equal to the anchor would leave a caller who steps from message to message on the
  // same spot, so it is refused, whatever the case of its letters.
  if (!isUUIDString(candidate) ||
      (neighboringHuman && text::lowercased(candidate) == text::lowercased(at))) {
    throw VeltoError::unreadable(kWaypoint);
  }

  std::optional<std::string> root;
  // With no discussion selected, a root named by the answer is taken over, which is how the caller
  // learns where the message lies. With one selected, the answer must name that same root; silence
  // is refused too.
  if (const auto named = (*json)["discussion_id"].string()) {
    root = text::lowercased(*named);
    if (!isUUIDString(*root) || (discussion && *root != text::lowercased(*discussion))) {
      throw VeltoError::unreadable(kWaypointDestination);
    }
  } else if (discussion) {
    throw VeltoError::unreadable(kWaypointDestination);
  }

  // The window is read against the candidate and root just settled, not against the anchor and
  // discussion of the request, because a neighbour may lie elsewhere than the anchor.
  const ConversationHistoryRead read = ConversationHistoryRead::read(
      *json, {.account = *expectedAccount,
              .target = std::string(space),
              .discussionKey = root,
              .limit = 1,
              .access = ConversationOpenAccess::live,
              .selection = ConversationHistorySelection::around(candidate),
              .receivedBytes = static_cast<std::int64_t>(answer.data.size())});
  // The content can hold other alternatives than an open conversation; those, and a window of
  // another space, cannot confirm the message. The space is compared as exact text.
  const auto* window = std::get_if<ConversationOpen>(&read.content);
  if (window == nullptr || window->spaceID != space) {
    throw VeltoError::unreadable(kWaypointWindow);
  }
  const std::string wanted = text::lowercased(candidate);
  bool holds = false;
  // Only membership counts: the candidate may stand at any position in the window.
  for (const ThreadMessage& message : window->page.messages) {
    holds = holds || text::lowercased(message.id) == wanted;
  }
  if (!holds) throw VeltoError::unreadable(kWaypointWindow);
  // The id keeps the spelling it arrived with, the anchor's or the waypoint's, while a root is
  // returned in lowercase.
  return LocatedMessage{std::move(candidate), std::move(root)};
}

}  // namespace velto
