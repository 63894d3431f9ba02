/*
 * Builds a waiting question from one JSON object: the required members are all checked before any
 * field is filled, and after that a member that breaks its rule costs only its own field, not the
 * question.
 */
#include "client/conversations/waiting_question.h"

#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"

namespace velto {

using conversations_internal::firstPresent;

std::optional<WaitingQuestion> WaitingQuestion::read(JSONValueRef json) {
  if (json.object() == nullptr)
    return std::nullopt;
  auto id = reading::uuid(json["id"]);
  auto owner = reading::uuid(firstPresent(json, "ownerId", "owner_id"));
  auto message = reading::uuid(firstPresent(json, "messageId", "message_id"));
  auto questionText = reading::trimmedText(json["question"], maximumQuestion);
  if (!id || !owner || !message || !questionText)
    return std::nullopt;

  WaitingQuestion question;
  question.id = std::move(*id);
  question.ownerID = std::move(*owner);
  question.messageID = std::move(*message);
  question.question = std::move(*questionText);
  // A revision below 1 counts as not given, so 0 leaves the field empty.
  if (const auto revision =
          firstPresent(json, "messageRevision", "message_revision").intValue();
      revision && *revision >= 1) {
    question.messageRevision = revision;
  }
  question.discussionID =
      reading::uuid(firstPresent(json, "discussionId", "discussion_id"));
  question.askedAt = reading::time(firstPresent(json, "askedAt", "asked_at"));
  // The names are assigned only when readable; otherwise the struct's defaults, "Someone" and
  // "Velto", stand.
  if (auto asker = reading::trimmedText(json["asker"]["name"], 500))
    question.askerName = std::move(*asker);
  if (auto agent = reading::trimmedText(json["agent"]["name"], 200))
    question.agentName = std::move(*agent);
  question.yours = reading::flag(json["yours"]);
  return question;
}

} // namespace velto
