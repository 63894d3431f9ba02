/*
 * Reads a task's question counts and, nested in them, the questions that wait on the viewer. The
 * outer reader hands array elements to the inner one, so a malformed question is dropped alone,
 * while an unusable count or linkage discards the whole value.
 */
#include "client/conversations/work_questions.h"

#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"

namespace velto {

using conversations_internal::firstPresent;

std::optional<WorkQuestionForYou> WorkQuestionForYou::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = reading::uuid(json["id"]);
  auto ownerID = reading::uuid(firstPresent(json, "ownerId", "owner_id"));
  auto messageID = reading::uuid(firstPresent(json, "messageId", "message_id"));
  if (!id || !ownerID || !messageID) return std::nullopt;

  // The braces fill members in declaration order, and the three ids share one type, so swapping
  // two would still compile.
  WorkQuestionForYou question{std::move(*id), std::move(*ownerID), std::move(*messageID), {}, {}};
  // An unusable revision does not cost the question: 3 is kept, while 0 leaves the revision none.
  if (const auto revision = firstPresent(json, "messageRevision", "message_revision").intValue();
      revision && *revision >= 1) {
    question.messageRevision = *revision;
  }
  question.askedAt = reading::time(firstPresent(json, "askedAt", "asked_at"));
  return question;
}

std::optional<WorkQuestions> WorkQuestions::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  const auto open = reading::whole(firstPresent(json, "openCount", "open_count"));
  const auto replied =
      reading::whole(firstPresent(json, "replyReceivedCount", "reply_received_count"));
  auto linkage = JSONValue::readText(json["linkage"]);
  if (!open || !replied || !linkage || (*linkage != "published" && *linkage != "unknown")) {
    return std::nullopt;
  }

  WorkQuestions questions{*open, *replied, std::move(*linkage), {}};
  // A missing list stays none, but an empty array gives an empty list, so callers can tell the two
  // apart.
  if (const JSONValueRef forYou = firstPresent(json, "forYou", "for_you");
      forYou.array() != nullptr) {
    questions.forYou = reading::records(forYou, maximumForYou, &WorkQuestionForYou::read);
  }
  return questions;
}

}  // namespace velto
