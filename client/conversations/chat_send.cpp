// The operations of ChatAPI that send the person's words: a message (with its photos, voice
// memo, stored files, mentions and context chips, or to an explicit group of sessions), and
// the stop of a message's routing.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/optional_view.h"
#include "client/conversations/chat_api.h"
#include "client/conversations/send_receipt.h"
#include "client/core/journey.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/telemetry/journey_reporter.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

// The limit passed with the tool call of a send or a stop; the uploads that come before a send are
// not given it.
constexpr double kTimeout = 30;
constexpr std::string_view kSendTool = "velto_message_send";
constexpr std::string_view kSendFilesTool = "velto_message_send_files";
constexpr std::string_view kSendGroupTool = "velto_message_send_group";
constexpr std::string_view kHandleTool = "velto_message_handle";
constexpr std::size_t kLongestKey = 200;
constexpr std::size_t kLongestRecipient = 200;
constexpr std::size_t kMostAttachments = 5;
constexpr std::size_t kMostSessions = 20;
// Applied to each list on its own, so twenty mentions and twenty chips may go in one message.
constexpr std::size_t kMostMentionsOrChips = 20;
constexpr std::string_view kGroupNotSupported =
    "This Velto server needs an update before it can send a selected group. Your selection is "
    "kept.";

// The arguments of the three send tools. The member names serve as the keys of the sent object, so
// renaming one changes what the server receives. Only the conversation and the key are always set;
// an optional member stays unset when the request has nothing for it.
struct SendInput {
  std::string conversationId;
  std::string clientMessageKey;
  std::optional<std::string> text;
  std::optional<std::vector<ChatAttachment>> attachments;
  std::optional<std::vector<JSONValue>> files;
  std::optional<std::string> to;
  std::optional<std::vector<std::string>> recipientSessions;
  std::optional<std::string> replyTo;
  std::optional<std::vector<ChatMention>> mentions;
  std::optional<std::vector<ChatContextChip::Wire>> context;
  std::optional<JSONValue> continuation;
};
// Encoding goes through this list, so a member added to the struct must be named here as well.
VELTO_STORED_FIELDS(SendInput, conversationId, clientMessageKey, text, attachments, files, to,
                    recipientSessions, replyTo, mentions, context, continuation)

struct HandleInput {
  std::string messageId;
  std::string action;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(HandleInput, messageId, action, idempotencyKey)

// Whether `key` splits into three pieces at ":" (at most two splits from the left; an empty
// piece is dropped and does not count as a split; the third piece is the rest, colons and
// all).
bool hasThreePieces(std::string_view key) {
  int pieces = 0;
  std::string_view rest = key;
  // "a:b:c:d" gives "a", "b" and the rest "c:d", so three pieces. "a::b" gives only two, because
  // the empty middle is dropped, and "a:b:" also gives two, because nothing is left after the
  // second colon.
  while (!rest.empty() && pieces < 2) {
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) break;
    if (colon > 0) ++pieces;
    rest.remove_prefix(colon + 1);
  }
  if (!rest.empty()) ++pieces;
  return pieces == 3;
}

// Accepts 1 to 20 session keys, each within the length bound, in three pieces and not starting
// with "@", which marks a slug. A duplicate makes the whole group fail instead of being merged.
// The set holds views into `sessions`, which outlives it.
bool isExactSessionGroup(const std::vector<std::string>& sessions) {
  if (sessions.empty() || sessions.size() > kMostSessions) return false;
  std::set<std::string_view> seen;
  return std::all_of(sessions.begin(), sessions.end(), [&](const std::string& session) {
    return seen.insert(session).second && !session.starts_with('@') &&
           text::characterCount(session) <= kLongestRecipient && hasThreePieces(session);
  });
}

// Turns a borrowed view into text the input owns, keeping "not given" apart from "given".
std::optional<std::string> copied(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

}  // namespace

// Checks the whole request first, then, inside one recorded journey, uploads stored originals,
// builds the input, calls one tool and makes the receipt. The checks stand ahead of the journey so
// that no upload starts before the request has been looked at as a whole. The views below borrow
// from `request`, which must stay unchanged during the call.
SendReceipt ChatAPI::send(const ChatSendRequest& request) const {
  const std::string_view conversationID = request.conversationID;
  const std::string_view key = request.key;
  const std::string_view text = request.text;
  const std::vector<ChatAttachment>& attachments = request.attachments;
  const std::optional<std::string_view> to = optionalView(request.to);
  const std::optional<std::vector<std::string>>& recipientSessions = request.recipientSessions;
  const std::optional<std::string_view> replyTo = optionalView(request.replyTo);
  const std::vector<ChatMention>& mentions = request.mentions;
  const std::vector<ChatContextChip>& context = request.context;
  const std::optional<JSONValue>& continuation = request.continuation;
  const auto audio = std::count_if(attachments.begin(), attachments.end(),
                                   [](const ChatAttachment& a) { return a.isAudio(); });
  const bool group = recipientSessions.has_value();
  VELTO_REQUIRE(isConversationID(conversationID), "a conversation is named by its id");
  VELTO_REQUIRE(text::hasCharacterCount(key, 1, kLongestKey), "a client message key");
  // Trimming is for this test alone. Blank words pass when there is an attachment and are then
  // sent as they stand; only empty text is left out.
  VELTO_REQUIRE(!text::trimmed(text).empty() || !attachments.empty(), "words or a photo");
  VELTO_REQUIRE(attachments.size() <= kMostAttachments && audio <= 1,
                "bounded photos and one voice memo");
  VELTO_REQUIRE(!to || text::hasCharacterCount(*to, 1, kLongestRecipient),
                "a recipient is an @slug or a session");
  // The order of the operands matters: the sessions may be read only once `group` is known to be
  // true.
  VELTO_REQUIRE(!group || isExactSessionGroup(*recipientSessions),
                "an explicit bounded set of exact session keys");
  // With no attachments allowed, a group has nothing to upload, and by the check on words its text
  // cannot be blank.
  VELTO_REQUIRE(!group || (attachments.empty() && !to && !replyTo && mentions.empty() &&
                           !continuation && context.empty()),
                "an explicit group carries words alone and no other route");
  VELTO_REQUIRE(mentions.size() <= kMostMentionsOrChips && context.size() <= kMostMentionsOrChips,
                "at most twenty mentions and twenty chips");
  VELTO_REQUIRE(std::all_of(mentions.begin(), mentions.end(),
                            [](const ChatMention& mention) { return mention.isValid(); }),
                "each mention with exactly its kind's fields");
  VELTO_REQUIRE(std::all_of(context.begin(), context.end(),
                            [](const ChatContextChip& chip) { return chip.isProjectOrOriginal(); }),
                "each chip a project, or an original named exactly");
  VELTO_REQUIRE(std::all_of(attachments.begin(), attachments.end(),
                            [](const ChatAttachment& a) { return a.isFile() || !a.data.empty(); }),
                "each attachment with its original bytes");
  VELTO_REQUIRE(!continuation || continuation->object() != nullptr,
                "a continuation is Core's object");

  // One voice memo is enough to record the send as a voice send, whatever else it carries.
  const Journey journey = audio > 0 ? Journey::voiceSend : Journey::chatSend;
  return JourneyReporter::record(journey, [&] {
    SendInput input;
    input.conversationId = std::string(conversationID);
    input.clientMessageKey = std::string(key);
    if (!text.empty()) input.text = std::string(text);
    // Every original is on the server before the message that names it goes out: one
    // upload at a time, in attachment order; the first failure ends the send.
    std::vector<JSONValue> files;
    // Attachments without a stored file travel inside the message itself. Both kinds keep their
    // own relative order, but the order between the two lists is not sent.
    std::vector<ChatAttachment> inlined;
    for (const ChatAttachment& attachment : attachments) {
      if (attachment.file) {
        files.push_back(uploadFile(conversationID, *attachment.file));
      } else {
        inlined.push_back(attachment);
      }
    }
    if (!inlined.empty()) input.attachments = std::move(inlined);
    // Read before `files` is moved from, since the choice of tool below depends on it.
    const bool uploaded = !files.empty();
    if (uploaded) input.files = std::move(files);
    input.to = copied(to);
    input.recipientSessions = recipientSessions;
    input.replyTo = copied(replyTo);
    if (!mentions.empty()) input.mentions = mentions;
    if (!context.empty()) {
      std::vector<ChatContextChip::Wire> wires;
      for (const ChatContextChip& chip : context) wires.push_back(ChatContextChip::Wire::of(chip));
      input.context = std::move(wires);
    }
    input.continuation = continuation;

    // A single stored file selects the files tool, even when inline photos go along: two photos
    // and one file fill both `attachments` and `files`. The group test comes first, though a group
    // never has uploads.
    const std::string_view tool = group ? kSendGroupTool : uploaded ? kSendFilesTool : kSendTool;
    JSONValue answer;
    try {
      answer = tools.call<JSONValue>(Tool(std::string(tool)), input, kTimeout);
    } catch (const VeltoError& error) {
      // Only a group send to a server that does not know the group tool gets its own words and
      // reason; the code and status stay those of the first error. Any other failure is rethrown
      // unchanged.
      if (!group || error.code != VeltoError::Code::unknownTool) throw;
      throw VeltoError(VeltoError::Code::unknownTool, std::string(kGroupNotSupported),
                       {.reason = "group_send_not_supported", .status = error.status});
    }
    // Made inside the journey, so an answer that cannot be turned into a receipt fails within the
    // recorded call too.
    return SendReceipt::make(std::string(key), answer);
  });
}

// Sends the fixed action "stop" for one message and hands back the server's answer unread. Unlike
// a send it records no journey here. The caller keeps `key` the same when it retries, as it goes
// out as the idempotency key.
JSONValue ChatAPI::stopRouting(std::string_view messageID, std::string_view key) const {
  VELTO_REQUIRE(text::hasCharacterCount(messageID, 1, 200), "the owner's recorded delivery id");
  VELTO_REQUIRE(text::hasCharacterCount(key, 1, 200), "a stable routing-stop retry key");
  return tools.call<JSONValue>(
      Tool(std::string(kHandleTool)),
      HandleInput{std::string(messageID), "stop", std::string(key)}, kTimeout);
}

}  // namespace velto
