// The operations of ChatAPI that the composer asks before sending: whether a draft belongs
// in another discussion of its space, and which agents a message would reach.
#include <algorithm>
#include <string>
#include <utility>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_suggested_destination_request.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/optional_view.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
constexpr std::size_t kLongestDraft = 2000;
constexpr std::size_t kMostMentions = 20;
constexpr std::string_view kScope = "draft suggestion scope";
constexpr std::string_view kDestination = "draft suggestion destination";
constexpr std::string_view kNoAgents = "No agents are available in this Space.";
constexpr std::string_view kPreview = "Space group preview";
constexpr std::string_view kIdentities = "Space group identities";

// Whether two discussion ids name one discussion: the same text, or the same UUID in any
// letter case (as the spaces compare discussion roots).
bool sameDiscussion(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // The test of `lowered` matters: two ids that are not UUIDs both give none, and two nones
  // compare equal, so "a" and "b" would otherwise pass as one discussion.
  const auto lowered = lowercasedUUID(a);
  return lowered && lowered == lowercasedUUID(b);
}

}  // namespace

// Asks Core about one revision of a draft and accepts the answer only if it repeats the scope
// asked about. There are three outcomes: none when Core suggests nothing, a destination that
// differs from the present one, or an unreadable error for an answer that is malformed or
// contradicts itself.
std::optional<ChatAPI::SuggestedDestination> ChatAPI::suggestedDestination(
    const ChatSuggestedDestinationRequest& request) const {
  const std::string_view space = request.space;
  const std::optional<std::string_view> discussion = optionalView(request.discussion);
  const std::string_view revision = request.revision;
  const std::string_view text = request.text;
  const std::optional<std::string_view> parent = optionalView(request.parent);
  // Checked before anything is sent: an empty revision, an empty draft or one of 2001 characters
  // goes no further.
  VELTO_REQUIRE(!revision.empty() && reading::hasCharacters(text, 1, kLongestDraft),
                "a bounded revision of this draft");
  JSONValue::Object input{{"spaceId", std::string(space)},
                          {"revision", std::string(revision)},
                          {"text", std::string(text)}};
  // An absent discussion or parent is left out of the input, not sent as null.
  if (discussion) input.insertOrAssign("discussionId", std::string(*discussion));
  if (parent) input.insertOrAssign("replyTo", std::string(*parent));
  const auto answer = tools.call<JSONValue>("velto_thread_suggest_destination",
                                            JSONValue(std::move(input)), kTimeout);

  const JSONValueRef echoed = answer["discussionId"];
  // Without a discussion the echo must be an explicit null; a missing key is refused. With one,
  // the text must match exactly, letter case included, unlike in sameDiscussion().
  const bool discussionEchoed =
      discussion ? echoed.string() == *discussion : (echoed && echoed.isNull());
  if (answer.object() == nullptr || answer["spaceId"].string() != space || !discussionEchoed ||
      answer["revision"].string() != revision) {
    throw VeltoError::unreadable(kScope);
  }

  const JSONValueRef suggestion = answer["suggestion"];
  // A missing or null suggestion is an ordinary answer, not an error.
  if (!suggestion || suggestion.isNull()) return std::nullopt;
  const JSONValueRef to = suggestion["discussionId"];
  std::optional<std::string> id;
  // A UUID names a discussion and an explicit null names none, which leaves `id` empty. A missing
  // key, another type or text that is no UUID is refused, so a malformed answer cannot pass for
  // "no discussion".
  if (const auto named = to.string(); named && isUUIDString(*named)) {
    id = std::string(*named);
  } else if (!to || !to.isNull()) {
    throw VeltoError::unreadable(kDestination);
  }
  // A suggestion must move the draft. From discussion A, null or discussion B is accepted and A in
  // other letter case is refused; from no discussion, null is refused.
  const bool whereItIs = id ? discussion && sameDiscussion(*id, *discussion) : !discussion;
  if (whereItIs) throw VeltoError::unreadable(kDestination);
  auto title = reading::string(suggestion["title"]);
  const auto clearReply = suggestion["clearReplyRequired"].boolValue();
  // clearReplyRequired must be a real boolean: a missing one is refused, not taken as false.
  if (!title || title->empty() || !clearReply) throw VeltoError::unreadable(kDestination);
  return SuggestedDestination{std::move(id), std::move(*title), *clearReply};
}

// Asks which agents a message with these mentions would reach, then rebuilds the answer as a group
// with lowercased ids, which must pass the group's own valid() before it is returned.
ChatAgentGroup ChatAPI::previewAgents(std::string_view conversationID,
                                      std::optional<std::string_view> space,
                                      std::optional<std::string_view> discussion,
                                      const std::vector<ChatMention>& mentions) const {
  // Twenty mentions pass and 21 do not; one invalid mention stops the whole call.
  VELTO_REQUIRE(isConversationID(conversationID) && mentions.size() <= kMostMentions &&
                    std::all_of(mentions.begin(), mentions.end(),
                                [](const ChatMention& mention) { return mention.isValid(); }),
                "known shared destination and mentions");
  JSONValue::Object input{{"conversationId", std::string(conversationID)},
                          {"mentions", StoredForm::encode(mentions)},
                          {"group", "agents"}};
  if (space) input.insertOrAssign("spaceId", std::string(*space));
  if (discussion) input.insertOrAssign("discussionId", std::string(*discussion));
  const auto answer =
      tools.call<JSONValue>("velto_message_recipients", JSONValue(std::move(input)), kTimeout);

  // A list past its bound is refused whole; one element past it is enough to tell.
  const auto ids = reading::items(answer["agentIds"], ChatAgentGroup::maximumAgents + 1);
  // Tested before the lead, so an answer with neither agents nor lead gives the words for the
  // person instead of an unreadable error.
  if (ids.empty()) throw VeltoError(VeltoError::Code::notFound, std::string(kNoAgents));
  const auto lead = answer["leadAgentId"].string();
  if (!lead || ids.size() > ChatAgentGroup::maximumAgents) throw VeltoError::unreadable(kPreview);
  ChatAgentGroup group;
  bool allStrings = true;
  for (const JSONValue& id : ids) {
    if (const auto text = id.string()) {
      group.agentIds.push_back(text::lowercased(*text));
    } else {
      // Noted, not skipped: the check after the loop refuses the whole answer, so the group never
      // comes back silently shorter than the list Core sent.
      allStrings = false;
    }
  }
  group.leadAgentId = text::lowercased(*lead);
  if (!allStrings || !group.valid()) throw VeltoError::unreadable(kIdentities);
  return group;
}

}  // namespace velto
