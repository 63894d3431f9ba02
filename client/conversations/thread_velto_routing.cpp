#include "client/conversations/thread_velto_routing.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/conversations/work_words.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"

namespace velto {

using conversations_internal::isOneOf;
using conversations_internal::isString;
using conversations_internal::stringOf;

namespace {

// The UUID strings of an array of at most 20, in order; none when it is longer or any
// element is something else.
std::optional<std::vector<std::string>> questionIDs(JSONValueRef value) {
  const auto* items = value.array();
  if (items == nullptr || items->size() > ThreadVeltoRouting::maximumQuestions) {
    return std::nullopt;
  }
  std::vector<std::string> ids;
  for (const JSONValue& item : *items) {
    const auto id = item.string();
    if (!id || !isUUIDString(*id)) return std::nullopt;
    ids.emplace_back(*id);
  }
  return ids;
}

bool isReasonWord(std::string_view text) {
  return text.size() <= 80 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_';
         });
}

// false when `value` is a string that is not a UUID (the whole routing is refused); the
// string as sent, or none for any other kind, in `id` otherwise.
bool messageID(JSONValueRef value, std::optional<std::string>& id) {
  const auto text = value.string();
  if (!text) return true;
  if (!isUUIDString(*text)) return false;
  id = std::string(*text);
  return true;
}

}  // namespace

std::string ThreadVeltoRouting::Choice::answerer() const {
  if (agentName) return *agentName;
  return firstWord(name).value_or(name) + "'s Velto";
}

std::optional<ThreadVeltoRouting::Choice> ThreadVeltoRouting::Choice::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  const auto user = value["user_id"].string();
  if (!user || !isUUIDString(*user)) return std::nullopt;
  const auto name = value["name"].string();
  if (!name || name->empty() || text::characterCount(*name) > 500) return std::nullopt;
  Choice choice{text::lowercased(*user), std::string(*name), std::nullopt};
  if (const auto agent = value["agent_name"].string();
      agent && !text::trimmed(*agent).empty() && text::characterCount(*agent) <= 320) {
    choice.agentName = std::string(*agent);
  }
  return choice;
}

std::optional<ThreadVeltoRouting::Interruption> ThreadVeltoRouting::Interruption::read(
    JSONValueRef value) {
  if (!value || value.isNull()) return std::nullopt;
  const bool retryRequest = value["retry_request"].boolValue().value_or(false);
  std::vector<std::string_view> notes;
  for (const JSONValue& item : JSONValue::readItems(value["notes"], maximumNotes)) {
    const auto note = item.string();
    if (note && !text::trimmed(*note).empty() && text::characterCount(*note) <= maximumNote) {
      notes.push_back(*note);
    }
  }
  if (notes.empty() && !retryRequest) return std::nullopt;

  Interruption interruption;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (i > 0) interruption.note += ' ';
    interruption.note += notes[i];
  }
  interruption.retryRequestMark = retryRequest;
  const JSONValueRef retry = value["retry"];
  const auto work = retry["work_id"].string();
  const auto turn = retry["turn_id"].intValue();
  if (retry.object() != nullptr && work && isUUIDString(*work) && turn && *turn >= 1) {
    interruption.retry = Retry{text::lowercased(*work), *turn};
  }
  return interruption;
}

std::optional<ThreadVeltoRouting> ThreadVeltoRouting::read(JSONValueRef value) {
  if (value.object() == nullptr || !isString(value["schema"], schema)) return std::nullopt;
  const auto revision = value["revision"].intValue();
  if (!revision || *revision < 0) return std::nullopt;
  const auto state = value["state"].string();
  if (!state || !isOneOf(states, *state)) return std::nullopt;
  const auto* items = value["recipients"].array();
  if (items == nullptr || items->size() > maximumRecipients) return std::nullopt;

  ThreadVeltoRouting routing;
  for (const JSONValue& item : *items) {
    auto choice = Choice::read(item);
    if (!choice) return std::nullopt;
    routing.recipients.push_back(std::move(*choice));
  }
  const auto canCorrect = value["can_correct"].boolValue();
  if (!canCorrect) return std::nullopt;
  if (!messageID(value["task_source_message_id"], routing.task) ||
      !messageID(value["input_question_message_id"], routing.inputQuestion)) {
    return std::nullopt;
  }
  routing.revision = *revision;
  routing.state = std::string(*state);
  routing.canCorrect = *canCorrect;
  routing.recipientSchema = stringOf(value["recipient_schema"]);
  routing.originalText = stringOf(value["original_text"]);
  routing.otherAgent = value["other_agent"].boolValue().value_or(false);
  if (const auto reason = value["reason"].string(); reason && isReasonWord(*reason)) {
    routing.reason = std::string(*reason);
  }
  routing.interruption = Interruption::read(value["interruption"]);
  routing.delivery = WorkDelivery::read(value["delivery"]);
  routing.progress = WorkProgress::read(value["progress"]);
  routing.deliveredQuestions = questionIDs(value["delivered_question_ids"]);
  routing.answeredQuestions = questionIDs(value["answered_question_ids"]);
  if (routing.answeredQuestions &&
      std::set<std::string>(routing.answeredQuestions->begin(), routing.answeredQuestions->end())
              .size() != routing.answeredQuestions->size()) {
    routing.answeredQuestions.reset();
  }
  routing.addressedMark = value["addressed"].boolValue().value_or(false);
  if (const auto words = value["waiting_words"].string();
      words && !words->empty() && text::characterCount(*words) <= 300) {
    routing.waitingWords = std::string(*words);
  }
  return routing;
}

}  // namespace velto
