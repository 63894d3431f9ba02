// The two readers of ThreadMessage: messages of shared conversations and of the person's own
// conversation with the assistant.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>

#include "client/conversations/internal/block_kinds.h"
#include "client/conversations/internal/json_lookup.h"
#include "client/conversations/internal/message_members.h"
#include "client/conversations/message_facts.h"
#include "client/conversations/retained_files.h"
#include "client/conversations/thread_message.h"
#include "client/conversations/thread_message_own_facts.h"
#include "client/core/answer_reading.h"

namespace velto {

using conversations_internal::BlockKinds;
using conversations_internal::firstPresent;
using conversations_internal::isString;
using conversations_internal::KeyedMembers;
using conversations_internal::KeyIndex;
using conversations_internal::nonNegativeInt;

namespace {

// The first of two members that is an array, or none.
JSONValueRef firstArrayOf(JSONValueRef first, JSONValueRef second) {
  // An empty array counts as found, so the second spelling is then not consulted.
  if (first.array() != nullptr) return first;
  if (second.array() != nullptr) return second;
  return {};
}

// The elements of a list up to the house bound; none for anything but an array.
std::span<const JSONValue> elementsOf(JSONValueRef list) { return reading::items(list); }

// The message's "revision" member, when a whole number of at least 1.
std::optional<std::int64_t> revisionOf(JSONValueRef member) {
  const auto revision = JSONValue::readInt(member);
  if (revision && *revision >= 1) return revision;
  return std::nullopt;
}

// The message's "humanReceipts" (else "human_receipts") array, its readable receipts.
std::optional<std::vector<ThreadHumanReceipt>> humanReceiptsOf(JSONValueRef list) {
  // No array means no list at all, which stays distinct from an array that yields no receipts.
  if (list.array() == nullptr) return std::nullopt;
  return reading::records(list, &ThreadHumanReceipt::read);
}

// Accepts a recipient as plain text or as an object with a user id, and skips other items. Order
// and repeats are kept: "a", an object with user_id "b", and 7 give a, b. An empty array gives an
// empty list, not none.
std::optional<std::vector<std::string>> intendedRecipientsOf(JSONValueRef message) {
  const JSONValueRef list = firstArrayOf(message["intendedHumanRecipients"],
                                         message["intended_human_recipients"]);
  if (list.array() == nullptr) return std::nullopt;
  std::vector<std::string> ids;
  for (const JSONValue& item : reading::items(list)) {
    if (const auto text = item.string()) {
      ids.emplace_back(*text);
    } else if (item.object()) {
      auto id = item["userId"].string();
      if (!id) id = item["user_id"].string();
      if (id) ids.emplace_back(*id);
    }
  }
  return ids;
}

// Folds an empty list into none, so a message without the member and one whose list held nothing
// readable end up the same.
template <typename T>
std::optional<std::vector<T>> noneWhenEmpty(std::vector<T> list) {
  if (list.empty()) return std::nullopt;
  return list;
}

// The parts both readers set after the rules of make(): reply preview, media and transcript.
void readSharedExtras(ThreadMessage& message, JSONValueRef value,
                      std::span<const JSONValue> blocks, const BlockKinds& kinds) {
  // A preview without a reply target is ignored, so replyTo has to be set before this runs.
  if (message.replyTo) {
    message.replyPreview = ThreadReplyPreview::read(firstPresent(value, "replyPreview",
                                                                 "reply_preview"));
  }
  // The caller has already classified the blocks, so they are walked again only when there is
  // something to find. The media are read against message.id, which must be set by now.
  if (kinds.storedMedia) {
    message.historicalMedia = ConversationMedia::readBlocks(blocks, message.id);
  }
  if (kinds.audio) message.voiceTranscript = ThreadVoiceTranscript::make(blocks);
}

// Strips every "@" from both ends and puts one back in front: "@@bot@" becomes "@bot", while "a@b"
// keeps its inner sign and becomes "@a@b". A slug made only of "@" gives a single "@", and no slug
// gives none.
std::optional<std::string> agentHandle(JSONValueRef agent) {
  auto slug = JSONValue::readText(agent["slug"]);
  if (!slug) return std::nullopt;
  const std::size_t first = slug->find_first_not_of('@');
  if (first == std::string::npos) return std::string("@");
  // Always finds a position, since the search above has already met a character other than "@".
  const std::size_t last = slug->find_last_not_of('@');
  return "@" + slug->substr(first, last - first + 1);
}

// The members of each message, found in one pass.
constexpr KeyIndex kSharedKeys{conversations_internal::kSharedMessageKeys};
constexpr KeyIndex kOwnKeys{conversations_internal::kOwnMessageKeys};

// The rarer parts of a shared message set before the rules of make() apply: the reply, the
// client key, the receipt details, the communication, routing and evidence, the intended
// recipients, the revision and the receipts of people.
void readSharedDetails(ThreadMessage& message, JSONValueRef value) {
  message.replyTo = JSONValue::readText(value["replyTo"]);
  message.clientKey = JSONValue::readText(value["clientMessageKey"]);
  if (!message.clientKey) message.clientKey = JSONValue::readText(value["client_message_key"]);
  if (const JSONValueRef receipt = value["receiptInfo"]) {
    message.receiptInfo = ThreadMessageReceiptInfo::read(receipt);
  }
  // Falls back to the intended recipients both when receiptInfo is absent and when it is present
  // but does not read.
  if (!message.receiptInfo) {
    message.receiptInfo = ThreadMessageReceiptInfo::fromIntendedRecipients(value);
  }
  if (const JSONValueRef communication = value["communication"]) {
    message.communication = ThreadCommunication::read(communication);
  }
  if (const JSONValueRef routing = firstPresent(value, "veltoRouting", "velto_routing")) {
    // The keys are converted to snake case first, so the routing reader needs to know only one
    // spelling.
    message.veltoRouting = ThreadVeltoRouting::read(routing->snakeCasingKeys());
  }
  message.evidence = ThreadMessageEvidence::readSources(value);
  message.intendedHumanRecipients = intendedRecipientsOf(value);
  message.revision = revisionOf(value["revision"]);
  message.humanReceipts =
      humanReceiptsOf(firstArrayOf(value["humanReceipts"], value["human_receipts"]));
}

// The thread facts, access lines, owner offers and mentions of a shared message.
void readSharedThread(ThreadMessage& message, JSONValueRef value) {
  message.threadRootID = reading::uuid(firstPresent(value, "rootId", "root_id"));
  message.groupStatus = ChatGroupStatus::read(firstPresent(value, "agent_group", "agentGroup"));
  // The first of four spellings that is present decides. A threadReplyCount that is present but
  // unusable therefore gives no count, even if reply_count holds a good one.
  JSONValueRef replyCount = value["threadReplyCount"];
  for (const std::string_view key : {"thread_reply_count", "replyCount", "reply_count"}) {
    if (replyCount) break;
    replyCount = value[key];
  }
  message.threadReplyCount = nonNegativeInt(replyCount);
  message.threadUnread = nonNegativeInt(firstPresent(value, "threadUnread", "thread_unread"));
  message.threadLastReplyAt =
      reading::time(firstPresent(value, "threadLastReplyAt", "thread_last_reply_at"));
  message.threadRepliers =
      ThreadReplier::readList(firstPresent(value, "threadRepliers", "thread_repliers"));
  message.accessLines = noneWhenEmpty(ThreadAccess::readList(value["access"]));
  message.askOwnerOffers =
      noneWhenEmpty(ThreadAskOwner::readList(firstPresent(value, "askOwner", "ask_owner")));
  // The same mentions member feeds both lists, each reader picking its own entries from it.
  message.sessionMentionIDs = noneWhenEmpty(readSessionMentions(value["mentions"]));
  message.personMentionIDs = noneWhenEmpty(readPersonMentions(value["mentions"]));
}

}  // namespace

std::optional<ThreadMessage> ThreadMessage::readShared(JSONValueRef value) {
  ThreadMessage message;
  if (!readSharedInto(value, message)) return std::nullopt;
  return message;
}

// Both refusals, for unreadable reactions and for a missing id, come before the first write, so a
// refused row leaves the message untouched. The message passed in should be fresh: audios are
// appended, and some fields are set only when their member is found.
bool ThreadMessage::readSharedInto(JSONValueRef value, ThreadMessage& message) {
  const KeyedMembers<kSharedKeys> members(value);
  // One bad row or two reactions by the same actor refuse the whole message, whereas an absent
  // member is an empty list and passes.
  auto reactions = ThreadMessageReaction::list(members["reactions"]);
  if (!reactions) return false;
  auto id = JSONValue::readText(members["id"]);
  if (!id) return false;
  const JSONValueRef agentMember = members["agent"];
  const std::span<const JSONValue> blocks =
      elementsOf(firstArrayOf(members["content_blocks"], members["contentBlocks"]));
  const BlockKinds kinds = BlockKinds::of(blocks);
  // Most messages carry none of the rarer members; when so, their readers, which would all
  // find nothing, are not asked.
  const bool details = members.anyPresentFrom("access");

  message.id = std::move(*id);
  message.role = Role::shared;
  message.text = reading::string(members["text"]).value_or(std::string());
  message.at = reading::time(members["at"]);
  message.seq = JSONValue::readInt(members["seq"]);
  const JSONValueRef author = members["author"];
  // Unlike a lookup by first present key, this moves on to the next spelling when a key is present
  // but does not read as text.
  message.authorID = JSONValue::readText(author["coreUserId"]);
  if (!message.authorID) message.authorID = JSONValue::readText(author["core_user_id"]);
  if (!message.authorID) message.authorID = JSONValue::readText(author["userId"]);
  message.authorName = JSONValue::readText(author["name"]);
  message.authorGuest = reading::flag(author["guest"]);
  // The agent comes either as plain text, taken as it stands, or as an object whose name wins over
  // its slug. An object with only the slug "bot" gives "@bot".
  if (const auto agentText = agentMember.string()) {
    message.agent = std::string(*agentText);
  } else {
    message.agent = JSONValue::readText(agentMember["name"]);
    if (!message.agent) message.agent = agentHandle(agentMember);
  }
  // A key that is newly read by readSharedDetails or readSharedThread must also be noticed by the
  // test behind this flag. Otherwise a message carrying only that key would silently lose it.
  if (details) readSharedDetails(message, value);
  if (kinds.audio) {
    // Keeps the first block that reads as audio and passes over any unreadable ones before it.
    for (const JSONValue& block : blocks) {
      if (auto audio = ChatAttachment::audio(block)) {
        message.audios.push_back(std::move(*audio));
        break;
      }
    }
  }
  if (kinds.attachment) message.files = readRetainedFiles(blocks);
  message.reactions = std::move(*reactions);

  // Applies the rules of make() to what has been set so far. The agent id, the thread facts and
  // the extras are set afterwards, so settle() does not see them. The reactions were already
  // checked for validity and distinct actors by ThreadMessageReaction::list().
  message.settle({.reactionsListed = true});
  message.agentID = reading::uuid(agentMember["id"]);
  if (details) readSharedThread(message, value);
  readSharedExtras(message, value, blocks, kinds);
  return true;
}

namespace {

bool isExactly(const std::optional<std::string>& text, std::string_view word) {
  return text && *text == word;
}

}  // namespace

std::optional<ThreadMessage> ThreadMessage::readOwn(JSONValueRef value) {
  ThreadMessage message;
  if (!readOwnInto(value, message)) return std::nullopt;
  return message;
}

// Works in three steps: refuse, derive values into locals, then write. The id, the role and the
// reactions are all checked before the first write, so a refused row leaves the message untouched.
// Pass a fresh message, because images and audios are appended.
bool ThreadMessage::readOwnInto(JSONValueRef value, ThreadMessage& message) {
  const KeyedMembers<kOwnKeys> members(value);
  auto id = JSONValue::readText(members["id"]);
  if (!id) return false;
  const auto wireRole = members["role"].string();
  if (!wireRole || (*wireRole != "user" && *wireRole != "assistant")) return false;
  const bool fromUser = *wireRole == "user";
  auto reactions = ThreadMessageReaction::list(members["reactions"]);
  if (!reactions) return false;

  const JSONValueRef content = members["content"];
  JSONValueRef blockItems = firstArrayOf(members["content_blocks"], members["contentBlocks"]);
  // Blocks may also sit inside the content, either under its "blocks" key or as the content array
  // itself. An empty content_blocks array counts as found and stops this fallback.
  if (blockItems.array() == nullptr) blockItems = firstArrayOf(content["blocks"], content);
  const std::span<const JSONValue> blocks = elementsOf(blockItems);

  // The first string found wins: the content, the message's text, the text inside the content.
  // Failing those, the texts of the blocks are joined with a blank line between them. An empty
  // string counts as found, so the blocks are not consulted then.
  std::string text;
  if (const auto words = content.string()) {
    text = *words;
  } else if (const auto plain = members["text"].string()) {
    text = *plain;
  } else if (const auto nested = content["text"].string(); content && nested) {
    text = *nested;
  } else {
    const auto texts = blockTexts(blocks);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) text += "\n\n";
      text += texts[i];
    }
  }

  const JSONValueRef trace = members.firstPresent("toolTrace", "tool_trace");
  JSONValueRef author = members["author"];
  // The author on the message itself wins over the one recorded in the trace.
  if (!author) author = firstPresent(trace, "messageAuthor", "message_author");
  const JSONValueRef authorKind = author["kind"];
  const bool participant = isString(authorKind, "shared_participant");
  const auto saidByWords = participant ? std::nullopt : readSaidBy(trace, author);
  const bool unknownAuthor = isString(authorKind, "unknown");
  // The user role alone does not make a message the person's own. One with role "user" whose
  // author kind is "unknown" is not theirs: it gets Role::assistant, and its saidBy is filled in
  // at the end.
  const bool mine = !participant && fromUser && !saidByWords && !unknownAuthor;

  auto name = JSONValue::readText(author["displayName"]);
  if (!name) name = JSONValue::readText(author["display_name"]);
  if (!name) name = saidByWords;
  // A name equal to youWords counts as no name, which lets the agent lookup below go on to the
  // trace.
  if (isExactly(name, youWords)) name.reset();

  const JSONValueRef directed = firstPresent(trace, "ownerDirected", "owner_directed");
  std::vector<std::string> directedIDs;
  std::vector<std::string> sessions;
  bool everyDirectedRead = true;
  if (directed) {
    const std::span<const JSONValue> messages = elementsOf(directed["messages"]);
    directedIDs = directedMessageIDs(messages);
    const std::span<const JSONValue> sessionItems =
        elementsOf(firstPresent(directed, "recipientSessions", "recipient_sessions"));
    sessions = recipientSessionTexts(sessionItems);
    // Comparing counts shows whether an entry failed to read: three messages that give two ids
    // make this false, and directedGroupComplete with it.
    everyDirectedRead =
        directedIDs.size() == messages.size() && sessions.size() == sessionItems.size();
  }

  std::optional<std::string> clientKey = JSONValue::readText(members["clientMessageKey"]);
  if (!clientKey) {
    // Takes what follows the first colon: "send:abc" gives "abc" and "send:a:b" gives "a:b". A key
    // without a colon gives no client key.
    if (const auto key = JSONValue::readText(members["idempotencyKey"])) {
      const std::size_t colon = key->find(':');
      if (colon != std::string::npos) clientKey = key->substr(colon + 1);
    }
  }

  message.id = std::move(*id);
  // Everyone but the person gets Role::assistant, including a shared participant, for whom the
  // author fields are set below instead of the agent.
  message.role = mine ? Role::person : Role::assistant;
  message.text = std::move(text);
  message.at = reading::time(members["createdAt"]);
  if (!message.at) message.at = reading::time(members["at"]);
  message.seq = JSONValue::readInt(members["messageSeq"]);
  if (!message.seq) message.seq = JSONValue::readInt(members["seq"]);

  const JSONValueRef carried = trace["carriedReport"];
  if (participant) {
    message.authorID = JSONValue::readText(author["userId"] ? author["userId"] : author["user_id"]);
    message.authorName =
        JSONValue::readText(author["displayName"] ? author["displayName"] : author["display_name"]);
    if (!message.authorName) message.authorName = JSONValue::readText(author["name"]);
  } else {
    message.agent = name;
    // Clears the agent but leaves `name` set, so the fallbacks below are skipped and cannot fill
    // the agent again from the trace.
    if (isExactly(message.agent, "Velto")) message.agent.reset();
    if (!name) {
      // Without a carried report only the destination's label can name the agent, and none is a
      // valid outcome. With a report the search runs through its agent, its slug, the trace's
      // author and finally fixed words, so a reported message always has some agent at this point.
      if (!carried) {
        message.agent = JSONValue::readText(trace["destination"]["label"]);
        if (isExactly(message.agent, "Velto")) message.agent.reset();
      } else {
        message.agent = JSONValue::readText(carried["agent"]);
        if (!message.agent) {
          if (const auto slug = JSONValue::readText(carried["slug"])) message.agent = "@" + *slug;
        }
        if (!message.agent) message.agent = JSONValue::readText(trace["author"]["name"]);
        if (!message.agent) message.agent = std::string(anAgentWords);
      }
    }
  }
  message.machine = JSONValue::readText(carried["machine"]);
  if (!message.machine) message.machine = JSONValue::readText(trace["destination"]["machine"]);
  // Has to be set before readSharedExtras runs, which reads the reply preview only when there is a
  // target.
  message.replyTo = readReplyTarget(trace, *wireRole);
  const BlockKinds kinds = BlockKinds::of(blocks);
  if (kinds.images > 0) {
    // The count comes from the block kinds, while the list below takes only blocks that read as
    // images. The two can differ: three counted with one unreadable gives photos 3 and two images.
    message.photos = static_cast<std::int64_t>(kinds.images);
    for (const JSONValue& block : blocks) {
      if (auto image = ThreadImage::read(block)) message.images.push_back(std::move(*image));
    }
  }
  // The client key and the directed ids worked out above are kept only for the person's own
  // message and dropped for anyone else's.
  if (mine) {
    message.clientKey = std::move(clientKey);
    if (directed) {
      message.directedID = JSONValue::readText(directed["messageId"]);
      if (!message.directedID) message.directedID = JSONValue::readText(directed["message_id"]);
      message.directedGroup = reading::flag(directed["group"]);
      message.directedGroupComplete = everyDirectedRead;
      message.directedIDs = std::move(directedIDs);
      message.recipientSessions = std::move(sessions);
    }
  }
  // Evidence comes from the referenced artifacts and the tool trace alone.
  if (members.anyPresentFrom("referencedArtifacts")) {
    // The session id decides whether a directed result belongs to this conversation. Without it
    // the evidence has no original message.
    message.evidence = ThreadMessageEvidence::read(value, JSONValue::readText(value["sessionId"]));
  }
  message.revision = revisionOf(members["revision"]);
  message.humanReceipts =
      humanReceiptsOf(firstArrayOf(members["humanReceipts"], members["human_receipts"]));
  if (kinds.audio) {
    auto audios = readAudioBlocks(blocks);
    // Only the first audio is kept, as in the shared reader.
    if (!audios.empty()) message.audios.push_back(std::move(audios.front()));
  }
  if (kinds.attachment) message.files = readRetainedFiles(blocks);
  message.reactions = std::move(*reactions);

  message.settle({.reactionsListed = true});
  // Tests the role in the JSON rather than `mine`, so a user message attributed to somebody else
  // is left out too. It runs after settle(), so the run summary is made from the settled text.
  if (!fromUser) {
    if (kinds.staffItem) message.operationalAlert = ThreadOperationalAlert::read(blocks);
    if (kinds.staffRun) message.runEntry = ThreadRunEntry::make(blocks);
    // A run entry takes precedence: the summary is tried only when no entry could be made.
    if (!message.runEntry && kinds.runSummary) {
      message.runSummary = ThreadRunSummary::make(blocks, message.text);
    }
  }
  if (mine) {
    // A delivery that is present but not an object leaves all six fields unset and does not refuse
    // the message.
    const JSONValueRef delivery = members.firstPresent("staffDelivery", "staff_delivery");
    if (delivery) {
      ThreadMessageOwnFacts facts = ThreadMessageOwnFacts::readDelivery(delivery);
      message.staffDelivery = std::move(facts.staffDelivery);
      message.staffDeliveryState = std::move(facts.staffDeliveryState);
      message.staffDeliveryDisposition = std::move(facts.staffDeliveryDisposition);
      message.staffDeliveryHandling = std::move(facts.staffDeliveryHandling);
      message.staffPausePage = std::move(facts.staffPausePage);
      message.staffCard = std::move(facts.staffCard);
    }
  }
  // Words found by readSaidBy win over the fixed label for an unknown author. A shared participant
  // gets neither, because its words were never read and its kind is not "unknown".
  message.saidBy = saidByWords;
  if (!message.saidBy && unknownAuthor) message.saidBy = "Unknown author";
  readSharedExtras(message, value, blocks, kinds);
  return true;
}

}  // namespace velto
