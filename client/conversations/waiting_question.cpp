#include "client/conversations/waiting_question.h"

#include <utility>

#include "client/conversations/velto_time.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"

namespace velto {
namespace {

JSONValueRef memberElse(JSONValueRef json, std::string_view first,
                        std::string_view second) {
  const JSONValue::Object *object = json.object();
  if (object != nullptr && !object->contains(first))
    return json[second];
  return json[first];
}

std::optional<std::string> uuidString(JSONValueRef json) {
  const auto text = json.string();
  if (!text)
    return std::nullopt;
  return lowercasedUUID(*text);
}

std::optional<std::string> nameOf(JSONValueRef holder, std::size_t maximum) {
  const auto name = holder["name"].string();
  if (!name)
    return std::nullopt;
  const std::string_view trimmed = text::trimmed(*name);
  if (trimmed.empty() || text::characterCount(trimmed) > maximum)
    return std::nullopt;
  return std::string(trimmed);
}

} // namespace

std::optional<WaitingQuestion> WaitingQuestion::read(JSONValueRef json) {
  if (json.object() == nullptr)
    return std::nullopt;
  auto id = uuidString(json["id"]);
  auto owner = uuidString(memberElse(json, "ownerId", "owner_id"));
  auto message = uuidString(memberElse(json, "messageId", "message_id"));
  const auto questionText = json["question"].string();
  if (!id || !owner || !message || !questionText)
    return std::nullopt;
  const std::string_view trimmed = text::trimmed(*questionText);
  if (trimmed.empty() || text::characterCount(trimmed) > maximumQuestion)
    return std::nullopt;

  WaitingQuestion question;
  question.id = std::move(*id);
  question.ownerID = std::move(*owner);
  question.messageID = std::move(*message);
  question.question = std::string(trimmed);
  if (const auto revision =
          memberElse(json, "messageRevision", "message_revision").intValue();
      revision && *revision >= 1) {
    question.messageRevision = revision;
  }
  question.discussionID =
      uuidString(memberElse(json, "discussionId", "discussion_id"));
  if (const auto asked = memberElse(json, "askedAt", "asked_at").string()) {
    question.askedAt = VeltoTime::date(*asked);
  }
  if (auto asker = nameOf(json["asker"], 500))
    question.askerName = std::move(*asker);
  if (auto agent = nameOf(json["agent"], 200))
    question.agentName = std::move(*agent);
  question.yours = json["yours"].boolValue().value_or(false);
  return question;
}

} // namespace velto
