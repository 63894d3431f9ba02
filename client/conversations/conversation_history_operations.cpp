// ChatAPI::readHistory: one history read of a viewer copy on the plain history route.
#include <string>
#include <utility>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_history_read.h"
#include "client/conversations/conversation_history_read_context.h"
#include "client/core/core_client.h"
#include "client/core/http_answer.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

constexpr std::int64_t kMaximumLimit = 100;
constexpr std::size_t kMaximumWorkMessages = 100;
constexpr std::size_t kMaximumEarlierCursor = 2048;
constexpr std::size_t kSpaceLength = 26;

// Wraps the outcome of VELTO_PRE in readHistory: a false one throws, so a request with a broken
// precondition is not sent.
void require(bool holds) {
  if (!holds) throw UnexpectedFailure();
}

// Whether `text` reads as a signed 64-bit decimal integer.
bool isDecimal(std::string_view text) {
  // Wrapping the text as a JSON string lets readInt, the same reader that positions use, decide; a
  // sign is accepted too.
  const JSONValue value(text);
  return JSONValue::readInt(value).has_value();
}

// The space a latest read names: the caller's, else that of a current stored head of this
// very target; sent only when it is a 26-character target. Null for none.
const std::string* latestSpace(std::string_view target, const ChatAPI::HistoryRead& request) {
  // The result points into `request` and is valid only as long as that is. A space named by the
  // caller wins even if the shape test below then drops it; the stored head is not tried as a
  // second choice. The head's id is compared exactly, and since the head reader lowercases ids, a
  // target with upper-case letters does not match such a head.
  const std::string* space = nullptr;
  if (request.snapshotSpace) {
    space = &*request.snapshotSpace;
  } else if (request.snapshotHead && request.snapshotHead->current &&
             request.snapshotHead->id == target && request.snapshotHead->spaceID) {
    space = &*request.snapshotHead->spaceID;
  }
  if (space == nullptr || space->size() != kSpaceLength ||
      !ConversationOpen::supportsTarget(*space)) {
    return nullptr;
  }
  return space;
}

}  // namespace

// Checks the request, builds the query and headers, sends one GET and hands the parsed body to
// ConversationHistoryRead::read. The checks must stay ahead of the building, because the later
// steps dereference the account and the binding without testing them again.
ConversationHistoryRead ChatAPI::readHistory(std::string_view target,
                                             const HistoryRead& request) const {
  require(VELTO_PRE(request.limit >= 1 && request.limit <= kMaximumLimit &&
                        ConversationOpen::supportsTarget(target),
                    "one supported history target and bounded window"));
  if (!expectedAccount) {
    throw VeltoError(VeltoError::Code::unauthorized, "Connect the original account.");
  }
  // This normalized key, not the caller's text, is used from here on: in the binding comparison,
  // in the query and in the check of the answer.
  const std::optional<std::string> discussion = ConversationOpen::discussionKey(request.discussionID);
  require(VELTO_PRE(!discussion || isUUIDString(*discussion), "an exact discussion"));
  const bool live = request.access == ConversationOpenAccess::live;
  const auto& selection = request.selection.value;
  const bool facts = std::holds_alternative<ConversationHistorySelection::Facts>(selection);
  // Work messages are allowed only with the Facts selection under live access, as 1 to 100 UUIDs.
  // An empty list skips the whole block, so a binding is required only when messages are named.
  if (!request.workMessages.empty()) {
    bool signedMessages = facts && live && request.workMessages.size() <= kMaximumWorkMessages;
    for (const std::string& id : request.workMessages) signedMessages = signedMessages && isUUIDString(id);
    require(VELTO_PRE(signedMessages, "work details for a bounded set of signed shared messages"));
    // The binding must be for this very target and discussion. The comparison is exact and a
    // binding keeps its ids as given, so an id that differs only in letter case fails here.
    const auto& binding = request.binding;
    if (!binding || binding->conversationID != target || binding->discussionID != discussion) {
      throw VeltoError::unreadable("work message scope");
    }
  }
  if (const auto* earlier = std::get_if<ConversationHistorySelection::Earlier>(&selection)) {
    require(VELTO_PRE(!earlier->point.empty() && earlier->point.size() <= kMaximumEarlierCursor,
                      "one bounded earlier cursor"));
  } else if (const auto* around = std::get_if<ConversationHistorySelection::Around>(&selection)) {
    require(VELTO_PRE(isUUIDString(around->messageID), "one exact message"));
  } else if (const auto* changes = std::get_if<ConversationHistorySelection::Changes>(&selection)) {
    // The target must be a UUID because read() accepts a replay only when the target equals the
    // conversation id in the answer; a shared alias or space name could not pass there.
    require(VELTO_PRE(live && changes->after >= 0 && isUUIDString(target),
                      "a live canonical replay coordinate"));
  }

  std::vector<URLQueryItem> query{{"expectedAccount", *expectedAccount},
                                  {"access", std::string(rawValue(request.access))},
                                  {"limit", std::to_string(request.limit)}};
  // Exactly one of the two parameters is sent: the discussion's id, or the root fold when the read
  // is for the main one.
  if (discussion) {
    query.push_back({"discussion_id", *discussion});
  } else {
    query.push_back({"fold", "roots"});
  }
  // The checks above proved that the binding exists. The absence of a space is stated as nonSpace
  // rather than left out. Work messages imply the Facts selection, so the incarnation and space
  // added for Changes below cannot appear a second time.
  if (!request.workMessages.empty()) {
    query.push_back({"incarnation", request.binding->incarnation});
    if (request.binding->spaceID) {
      query.push_back({"space", *request.binding->spaceID});
    } else {
      query.push_back({"nonSpace", "1"});
    }
  }
  if (request.background) query.push_back({"background", "1"});
  if (const auto* earlier = std::get_if<ConversationHistorySelection::Earlier>(&selection)) {
    // The point's form picks the parameter: "120" goes out as before=120, while text that is not a
    // 64-bit decimal, such as "abc", goes out as page=abc.
    query.push_back({isDecimal(earlier->point) ? "before" : "page", earlier->point});
  } else if (const auto* around = std::get_if<ConversationHistorySelection::Around>(&selection)) {
    query.push_back({"around", around->messageID});
  } else if (const auto* changes = std::get_if<ConversationHistorySelection::Changes>(&selection)) {
    query.push_back({"after", std::to_string(changes->after)});
    query.push_back({"incarnation", changes->authority.incarnation});
    if (changes->authority.spaceID) {
      query.push_back({"space", *changes->authority.spaceID});
    } else {
      query.push_back({"nonSpace", "1"});
    }
  } else if (facts) {
    query.push_back({"messages", "none"});
    // A read that names work messages does not also ask for the window's own facts, even if the
    // caller set the flag.
    if (request.workMessages.empty() && request.ownWindowFacts) {
      query.push_back({"own_window_facts", "1"});
    }
  } else if (live && isUUIDString(target)) {
    // Reached only when the selection is none of the four above. Without a usable space the
    // parameter is left out, with no nonSpace in its place.
    if (const std::string* space = latestSpace(target, request)) query.push_back({"space", *space});
  }

  std::vector<std::pair<std::string, std::string>> headers;
  if (!request.workMessages.empty()) {
    std::string ids;
    // The separator is added only once `ids` has content, so two ids give "id1,id2" with no comma
    // at either end.
    for (const std::string& id : request.workMessages) ids += (ids.empty() ? "" : ",") + id;
    headers.emplace_back("X-Velto-Work-Messages", std::move(ids));
  }

  const std::string path = "/api/v1/conversations/" + std::string(target) + "/history";
  const HTTPAnswer answer = core->boundedGet(path, query, headers, request.maximumBytes);
  // The length is taken from the body as received, before parsing, and travels on as
  // receivedBytes.
  const auto received = static_cast<std::int64_t>(answer.data.size());
  (void)VELTO_POST(received <= request.maximumBytes, "an answer within the budget");
  const std::optional<JSONValue> json = JSONValue::tryParse(answer.data);
  if (!json) throw VeltoError::unreadable(path);
  // The context repeats what was asked, so the reader can refuse an answer to a different target,
  // account, discussion, access or selection.
  return ConversationHistoryRead::read(*json, {.account = *expectedAccount,
                                               .target = std::string(target),
                                               .discussionKey = discussion,
                                               .limit = request.limit,
                                               .access = request.access,
                                               .selection = request.selection,
                                               .receivedBytes = received});
}

}  // namespace velto
