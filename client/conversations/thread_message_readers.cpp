// The two readers of ThreadMessage: messages of shared conversations and of the person's own
// conversation with the assistant.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/conversations/message_facts.h"
#include "client/conversations/retained_files.h"
#include "client/conversations/thread_message.h"
#include "client/conversations/velto_time.h"
#include "client/core/id_checks.h"

namespace velto {

using conversations_internal::firstPresent;
using conversations_internal::holdsAnyKey;
using conversations_internal::isString;
using conversations_internal::stringOf;

namespace {

std::optional<std::string> textOf(JSONValueRef value) { return JSONValue::readText(value); }

std::optional<Date> dateOf(JSONValueRef value) {
  const auto text = value.string();
  if (!text) return std::nullopt;
  return VeltoTime::date(*text);
}

bool booleanOf(JSONValueRef value) { return value.boolValue().value_or(false); }

// The elements of the first of the keys whose member is an array.
std::span<const JSONValue> firstArray(JSONValueRef value,
                                      std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) {
    if (const auto* items = value[key].array()) return {items->data(), items->size()};
  }
  return {};
}

const JSONValue::Array* firstArrayOrNull(JSONValueRef value,
                                         std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) {
    if (const auto* items = value[key].array()) return items;
  }
  return nullptr;
}

std::optional<std::string> uuidTextOf(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return lowercasedUUID(*text);
}

std::optional<std::int64_t> nonNegative(std::optional<std::int64_t> value) {
  if (value && *value < 0) return std::nullopt;
  return value;
}

std::optional<std::int64_t> revisionOf(JSONValueRef message) {
  const auto revision = JSONValue::readInt(message["revision"]);
  if (revision && *revision >= 1) return revision;
  return std::nullopt;
}

std::optional<std::vector<ThreadHumanReceipt>> humanReceiptsOf(JSONValueRef message) {
  const auto* items = firstArrayOrNull(message, {"humanReceipts", "human_receipts"});
  if (!items) return std::nullopt;
  std::vector<ThreadHumanReceipt> receipts;
  for (const JSONValue& item : *items) {
    if (auto receipt = ThreadHumanReceipt::read(item)) receipts.push_back(std::move(*receipt));
  }
  return receipts;
}

std::optional<std::vector<std::string>> intendedRecipientsOf(JSONValueRef message) {
  const auto* items =
      firstArrayOrNull(message, {"intendedHumanRecipients", "intended_human_recipients"});
  if (!items) return std::nullopt;
  std::vector<std::string> ids;
  for (const JSONValue& item : *items) {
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

template <typename T>
std::optional<std::vector<T>> noneWhenEmpty(std::vector<T> list) {
  if (list.empty()) return std::nullopt;
  return list;
}

// The parts both readers set after the initializer: reply preview, media and transcript.
void readSharedExtras(ThreadMessage& message, JSONValueRef value,
                      std::span<const JSONValue> blocks) {
  if (message.replyTo) {
    message.replyPreview = ThreadReplyPreview::read(firstPresent(value, "replyPreview",
                                                                 "reply_preview"));
  }
  message.historicalMedia = ConversationMedia::readBlocks(blocks, message.id);
  message.voiceTranscript = ThreadVoiceTranscript::make(blocks);
}

std::optional<std::string> agentHandle(JSONValueRef agent) {
  auto slug = textOf(agent["slug"]);
  if (!slug) return std::nullopt;
  const std::size_t first = slug->find_first_not_of('@');
  if (first == std::string::npos) return std::string("@");
  const std::size_t last = slug->find_last_not_of('@');
  return "@" + slug->substr(first, last - first + 1);
}

// The members of the message that readSharedDetails and readSharedThread read, themselves or
// through the readers they call: with none of them, those readers find nothing. The reply
// preview is only read for a reply ("replyTo").
constexpr conversations_internal::KeySet kSharedDetailKeys{std::array<std::string_view, 36>{
    "access", "agentGroup", "agent_group", "askOwner", "ask_owner", "clientMessageKey",
    "client_message_key", "communication", "fromCloud", "from_cloud", "humanReceipts",
    "human_receipts", "intendedHumanRecipients", "intended_human_recipients", "mentions",
    "privateSources", "private_sources", "receiptInfo", "replyCount", "replyTo",
    "reply_count", "revision", "rootId", "root_id",
    "sourceReferences", "source_references", "threadLastReplyAt", "threadRepliers",
    "threadReplyCount", "threadUnread", "thread_last_reply_at", "thread_repliers",
    "thread_reply_count", "thread_unread", "veltoRouting", "velto_routing"}};

// The members of an own message that its evidence is read from.
constexpr conversations_internal::KeySet kOwnEvidenceKeys{std::array<std::string_view, 4>{
    "referencedArtifacts", "referenced_artifacts", "toolTrace", "tool_trace"}};

// The rarer parts of a shared message made before it is: the reply, the client key, the
// receipt details, the communication, routing and evidence, the intended recipients, the
// revision and the receipts of people.
void readSharedDetails(ThreadMessage::Parts& parts, JSONValueRef value) {
  parts.replyTo = textOf(value["replyTo"]);
  parts.clientKey = textOf(value["clientMessageKey"]);
  if (!parts.clientKey) parts.clientKey = textOf(value["client_message_key"]);
  if (const JSONValueRef receipt = value["receiptInfo"]) {
    parts.receiptInfo = ThreadMessageReceiptInfo::read(receipt);
  }
  if (!parts.receiptInfo) {
    parts.receiptInfo = ThreadMessageReceiptInfo::fromIntendedRecipients(value);
  }
  if (const JSONValueRef communication = value["communication"]) {
    parts.communication = ThreadCommunication::read(communication);
  }
  if (const JSONValueRef routing = firstPresent(value, "veltoRouting", "velto_routing")) {
    parts.veltoRouting = ThreadVeltoRouting::read(routing->snakeCasingKeys());
  }
  parts.evidence = ThreadMessageEvidence::readSources(value);
  parts.intendedHumanRecipients = intendedRecipientsOf(value);
  parts.revision = revisionOf(value);
  parts.humanReceipts = humanReceiptsOf(value);
}

// The thread facts, access lines, owner offers and mentions of a shared message.
void readSharedThread(ThreadMessage& message, JSONValueRef value) {
  message.threadRootID = uuidTextOf(textOf(firstPresent(value, "rootId", "root_id")));
  message.groupStatus = ChatGroupStatus::read(firstPresent(value, "agent_group", "agentGroup"));
  JSONValueRef replyCount = value["threadReplyCount"];
  for (const std::string_view key : {"thread_reply_count", "replyCount", "reply_count"}) {
    if (replyCount) break;
    replyCount = value[key];
  }
  message.threadReplyCount = nonNegative(JSONValue::readInt(replyCount));
  message.threadUnread =
      nonNegative(JSONValue::readInt(firstPresent(value, "threadUnread", "thread_unread")));
  message.threadLastReplyAt =
      dateOf(firstPresent(value, "threadLastReplyAt", "thread_last_reply_at"));
  message.threadRepliers =
      ThreadReplier::readList(firstPresent(value, "threadRepliers", "thread_repliers"));
  message.accessLines = noneWhenEmpty(ThreadAccess::readList(value["access"]));
  message.askOwnerOffers =
      noneWhenEmpty(ThreadAskOwner::readList(firstPresent(value, "askOwner", "ask_owner")));
  message.sessionMentionIDs = noneWhenEmpty(readSessionMentions(value["mentions"]));
  message.personMentionIDs = noneWhenEmpty(readPersonMentions(value["mentions"]));
}

}  // namespace

std::optional<ThreadMessage> ThreadMessage::readShared(JSONValueRef value) {
  ThreadMessage message;
  if (!readSharedInto(value, message)) return std::nullopt;
  return message;
}

bool ThreadMessage::readSharedInto(JSONValueRef value, ThreadMessage& message) {
  auto reactions = ThreadMessageReaction::list(value["reactions"]);
  if (!reactions) return false;
  auto id = textOf(value["id"]);
  if (!id) return false;
  const JSONValueRef agentMember = value["agent"];
  const std::span<const JSONValue> blocks = firstArray(value, {"content_blocks", "contentBlocks"});
  // Most messages carry none of the rarer members; when so, their readers, which would all
  // find nothing, are not asked.
  const bool details = holdsAnyKey(value, kSharedDetailKeys);

  Parts parts;
  parts.id = std::move(*id);
  parts.role = Role::shared;
  parts.text = stringOf(value["text"]).value_or(std::string());
  parts.at = dateOf(value["at"]);
  parts.seq = JSONValue::readInt(value["seq"]);
  const JSONValueRef author = value["author"];
  parts.authorID = textOf(author["coreUserId"]);
  if (!parts.authorID) parts.authorID = textOf(author["core_user_id"]);
  if (!parts.authorID) parts.authorID = textOf(author["userId"]);
  parts.authorName = textOf(author["name"]);
  parts.authorGuest = booleanOf(author["guest"]);
  if (const auto agentText = agentMember.string()) {
    parts.agent = std::string(*agentText);
  } else {
    parts.agent = textOf(agentMember["name"]);
    if (!parts.agent) parts.agent = agentHandle(agentMember);
  }
  if (details) readSharedDetails(parts, value);
  for (const JSONValue& block : blocks) {
    if (auto audio = ChatAttachment::audio(block)) {
      parts.audios.push_back(std::move(*audio));
      break;
    }
  }
  parts.files = readRetainedFiles(blocks);
  parts.reactions = std::move(*reactions);

  message.assemble(std::move(parts));
  message.agentID = uuidTextOf(textOf(agentMember["id"]));
  if (details) readSharedThread(message, value);
  readSharedExtras(message, value, blocks);
  return true;
}

namespace {

bool isExactly(const std::optional<std::string>& text, std::string_view word) {
  return text && *text == word;
}

// "/agents", or "/agents/<uuid>" for the delivery's agent, as the pause control's page.
std::optional<std::string> pausePageOf(JSONValueRef delivery) {
  const JSONValueRef control = firstPresent(delivery, "pause_control", "pauseControl");
  const auto url = control["url"].string();
  if (!url) return std::nullopt;
  if (*url == "/agents") return std::string(*url);
  const auto agent = firstPresent(delivery, "agent_id", "agentId").string();
  if (!agent || !isUUIDString(*agent)) return std::nullopt;
  const auto expected = "/agents/" + *lowercasedUUID(*agent);
  if (*url != expected) return std::nullopt;
  return expected;
}

}  // namespace

std::optional<ThreadMessage> ThreadMessage::readOwn(JSONValueRef value) {
  ThreadMessage message;
  if (!readOwnInto(value, message)) return std::nullopt;
  return message;
}

bool ThreadMessage::readOwnInto(JSONValueRef value, ThreadMessage& message) {
  auto id = textOf(value["id"]);
  if (!id) return false;
  const auto wireRole = value["role"].string();
  if (!wireRole || (*wireRole != "user" && *wireRole != "assistant")) return false;
  const bool fromUser = *wireRole == "user";
  auto reactions = ThreadMessageReaction::list(value["reactions"]);
  if (!reactions) return false;

  const JSONValueRef content = value["content"];
  std::span<const JSONValue> blocks;
  if (const auto* items = firstArrayOrNull(value, {"content_blocks", "contentBlocks"})) {
    blocks = {items->data(), items->size()};
  } else if (const auto* nested = content["blocks"].array()) {
    blocks = {nested->data(), nested->size()};
  } else if (const auto* direct = content.array()) {
    blocks = {direct->data(), direct->size()};
  }

  std::string text;
  if (const auto words = content.string()) {
    text = *words;
  } else if (const auto plain = value["text"].string()) {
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

  const JSONValueRef trace = firstPresent(value, "toolTrace", "tool_trace");
  JSONValueRef author = value["author"];
  if (!author) author = firstPresent(trace, "messageAuthor", "message_author");
  const bool participant = isString(author["kind"], "shared_participant");
  const auto saidByWords = participant ? std::nullopt : readSaidBy(trace, author);
  const bool unknownAuthor = isString(author["kind"], "unknown");
  const bool mine = !participant && fromUser && !saidByWords && !unknownAuthor;

  auto name = textOf(author["displayName"]);
  if (!name) name = textOf(author["display_name"]);
  if (!name) name = saidByWords;
  if (isExactly(name, youWords)) name.reset();

  const JSONValueRef directed = firstPresent(trace, "ownerDirected", "owner_directed");
  std::vector<std::string> directedIDs;
  std::vector<std::string> sessions;
  bool everyDirectedRead = true;
  if (directed) {
    std::span<const JSONValue> messages;
    if (const auto* items = directed["messages"].array()) messages = {items->data(), items->size()};
    directedIDs = directedMessageIDs(messages);
    std::span<const JSONValue> sessionItems;
    if (const auto* items =
            firstPresent(directed, "recipientSessions", "recipient_sessions").array()) {
      sessionItems = {items->data(), items->size()};
    }
    sessions = recipientSessionTexts(sessionItems);
    everyDirectedRead =
        directedIDs.size() == messages.size() && sessions.size() == sessionItems.size();
  }

  std::optional<std::string> clientKey = textOf(value["clientMessageKey"]);
  if (!clientKey) {
    if (const auto key = textOf(value["idempotencyKey"])) {
      const std::size_t colon = key->find(':');
      if (colon != std::string::npos) clientKey = key->substr(colon + 1);
    }
  }

  Parts parts;
  parts.id = std::move(*id);
  parts.role = mine ? Role::person : Role::assistant;
  parts.text = std::move(text);
  parts.at = dateOf(value["createdAt"]);
  if (!parts.at) parts.at = dateOf(value["at"]);
  parts.seq = JSONValue::readInt(value["messageSeq"]);
  if (!parts.seq) parts.seq = JSONValue::readInt(value["seq"]);

  const JSONValueRef carried = trace["carriedReport"];
  if (participant) {
    parts.authorID = textOf(author["userId"] ? author["userId"] : author["user_id"]);
    parts.authorName = textOf(author["displayName"] ? author["displayName"]
                                                    : author["display_name"]);
    if (!parts.authorName) parts.authorName = textOf(author["name"]);
  } else {
    parts.agent = name;
    if (isExactly(parts.agent, "Velto")) parts.agent.reset();
    if (!name) {
      if (!carried) {
        parts.agent = textOf(trace["destination"]["label"]);
        if (isExactly(parts.agent, "Velto")) parts.agent.reset();
      } else {
        parts.agent = textOf(carried["agent"]);
        if (!parts.agent) {
          if (const auto slug = textOf(carried["slug"])) parts.agent = "@" + *slug;
        }
        if (!parts.agent) parts.agent = textOf(trace["author"]["name"]);
        if (!parts.agent) parts.agent = std::string(anAgentWords);
      }
    }
  }
  parts.machine = textOf(carried["machine"]);
  if (!parts.machine) parts.machine = textOf(trace["destination"]["machine"]);
  parts.replyTo = readReplyTarget(trace, *wireRole);
  parts.photos = static_cast<std::int64_t>(ThreadImage::countBlocks(blocks));
  for (const JSONValue& block : blocks) {
    if (auto image = ThreadImage::read(block)) parts.images.push_back(std::move(*image));
  }
  if (mine) {
    parts.clientKey = std::move(clientKey);
    if (directed) {
      parts.directedID = textOf(directed["messageId"]);
      if (!parts.directedID) parts.directedID = textOf(directed["message_id"]);
      parts.directedGroup = booleanOf(directed["group"]);
      parts.directedGroupComplete = everyDirectedRead;
      parts.directedIDs = std::move(directedIDs);
      parts.recipientSessions = std::move(sessions);
    }
  }
  // Evidence comes from the referenced artifacts and the tool trace alone.
  if (holdsAnyKey(value, kOwnEvidenceKeys)) {
    parts.evidence = ThreadMessageEvidence::read(value, textOf(value["sessionId"]));
  }
  parts.revision = revisionOf(value);
  parts.humanReceipts = humanReceiptsOf(value);
  auto audios = readAudioBlocks(blocks);
  if (!audios.empty()) parts.audios.push_back(std::move(audios.front()));
  parts.files = readRetainedFiles(blocks);
  parts.reactions = std::move(*reactions);

  message.assemble(std::move(parts));
  if (!fromUser) {
    message.operationalAlert = ThreadOperationalAlert::read(blocks);
    message.runEntry = ThreadRunEntry::make(blocks);
    if (!message.runEntry) message.runSummary = ThreadRunSummary::make(blocks, message.text);
  }
  if (mine) {
    const JSONValueRef delivery = firstPresent(value, "staffDelivery", "staff_delivery");
    if (delivery) {
      message.staffDelivery = textOf(delivery["words"]);
      message.staffDeliveryState = textOf(delivery["state"]);
      message.staffDeliveryDisposition = textOf(delivery["disposition"]);
      message.staffDeliveryHandling = textOf(delivery["handling"]);
      message.staffPausePage = pausePageOf(delivery);
      if (const auto card = firstPresent(delivery, "card_id", "cardId").string()) {
        message.staffCard = lowercasedUUID(*card);
      }
    }
  }
  message.saidBy = saidByWords;
  if (!message.saidBy && unknownAuthor) message.saidBy = "Unknown author";
  readSharedExtras(message, value, blocks);
  return true;
}

}  // namespace velto
