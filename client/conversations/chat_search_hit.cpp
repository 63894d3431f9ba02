/*
 * Builds search hits from two sources: a result in a server's answer, and a message together with
 * a snippet supplied by the caller. Reading refuses a result that lacks a conversation, a message
 * or snippet words, but tolerates gaps elsewhere and drops bad highlights one by one. Both ways
 * settle on a name to show, preferring the agent, then the author, then a fixed fallback.
 */
#include "client/conversations/chat_search_hit.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/velto_time.h"
#include "contract/check.h"

namespace velto {

std::optional<ChatSearchHit> ChatSearchHit::read(JSONValueRef json) {
  if (json.object() == nullptr || json.object()->empty()) return std::nullopt;
  auto conversationID = JSONValue::readText(json["conversationId"]);
  if (!conversationID) return std::nullopt;
  auto messageID = JSONValue::readText(json["messageId"]);
  if (!messageID) return std::nullopt;
  const JSONValueRef snippet = json["snippet"];
  const auto words = snippet["text"].string();
  // The words are taken exactly as sent, not through readText as the ids are, because the
  // highlights are positions in this very text.
  if (snippet.object() == nullptr || !words || words->empty()) return std::nullopt;

  ChatSearchHit hit;
  hit.conversationID = std::move(*conversationID);
  hit.messageID = std::move(*messageID);
  hit.snippet = std::string(*words);
  hit.sharedID = JSONValue::readText(json["sharedId"]);
  hit.spaceID = JSONValue::readText(json["spaceId"]);
  hit.discussionID = JSONValue::readText(json["discussionId"]);
  hit.threadRootID = JSONValue::readText(json["threadRootId"]);
  // Without a string here the hit keeps its default time and is still returned.
  if (const auto at = json["at"].string()) hit.at = VeltoTime::date(*at);
  auto who = JSONValue::readText(json["agent"]["name"]);
  if (!who) who = JSONValue::readText(json["author"]["name"]);
  hit.who = who ? std::move(*who) : std::string(someone);

  // Highlight positions are checked against Unicode scalars, not bytes: "café" has 4 scalars but 5
  // bytes in UTF-8, so an end of 4 is kept and an end of 5 is dropped.
  const auto scalars = static_cast<std::int64_t>(text::scalarCount(hit.snippet));
  for (const JSONValue& item : reading::items(snippet["highlights"], maximumHighlights)) {
    if (item.object() == nullptr || item.object()->empty()) continue;
    const auto start = JSONValue::readInt(item["start"]);
    const auto end = JSONValue::readInt(item["end"]);
    // An end equal to the start or to the scalar count is allowed. A range that fails is skipped
    // and the hit keeps its others.
    if (!start || !end || *start < 0 || *end < *start || *end > scalars) continue;
    hit.highlights.push_back(Range{*start, *end});
  }
  return hit;
}

// Takes its texts by value and moves them into the hit, while the message is only read and copied
// from. It sets no highlights and no shared id, so those keep their defaults.
ChatSearchHit ChatSearchHit::saved(const ThreadMessage& message, std::string conversationID,
                                   std::optional<std::string> discussionID,
                                   std::optional<std::string> spaceID, std::string snippet,
                                   std::optional<std::string> threadRootID) {
  VELTO_PRE(!conversationID.empty() && !message.id.empty() && !snippet.empty(),
            "a saved hit identifies its message and words");
  ChatSearchHit hit;
  hit.conversationID = std::move(conversationID);
  hit.discussionID = std::move(discussionID);
  hit.spaceID = std::move(spaceID);
  hit.threadRootID = std::move(threadRootID);
  hit.snippet = std::move(snippet);
  hit.messageID = message.id;
  hit.at = message.at;
  if (message.agent) {
    hit.who = *message.agent;
  } else if (message.authorName) {
    hit.who = *message.authorName;
  } else {
    hit.who = std::string(someone);
  }
  return hit;
}

}  // namespace velto
