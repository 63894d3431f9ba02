/*
 * Turns the routing object of a message into a routing, or refuses it as a whole. The required
 * parts are checked first, and the first that fails ends the read with none. Only then are the
 * optional parts filled in, where one that breaks its rules is dropped without touching the rest.
 * Recipients and the interruption have readers of their own: an unreadable recipient refuses the
 * routing, while an unreadable interruption is just left out.
 */
#include "client/conversations/thread_velto_routing.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/work_words.h"

namespace velto {

using conversations_internal::isOneOf;
using conversations_internal::isString;

namespace {

// The UUID strings of an array of at most 20, in order; none when it is longer or any
// element is something else.
std::optional<std::vector<std::string>> questionIDs(JSONValueRef value) {
  if (value.array() == nullptr) return std::nullopt;
  // Asking for one more than the limit makes a list that is too long show itself: 21 ids or more
  // arrive as 21 and are refused, where a bound of 20 would cut them without a sign.
  const auto items = reading::items(value, ThreadVeltoRouting::maximumQuestions + 1);
  if (items.size() > ThreadVeltoRouting::maximumQuestions) return std::nullopt;
  std::vector<std::string> ids;
  for (const JSONValue& item : items) {
    const auto id = item.string();
    if (!id || !isUUIDString(*id)) return std::nullopt;
    // The id keeps the letter case it was sent in, unlike user and work ids, which are
    // lower-cased.
    ids.emplace_back(*id);
  }
  return ids;
}

bool isReasonWord(std::string_view text) {
  // An empty text passes, as there is no character to fail the test. The explicit ranges keep the
  // result independent of the locale.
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
  // A name of "Support Team" gives "Support's Velto".
  return firstWord(name).value_or(name) + "'s Velto";
}

std::optional<ThreadVeltoRouting::Choice> ThreadVeltoRouting::Choice::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  const auto user = value["user_id"].string();
  if (!user || !isUUIDString(*user)) return std::nullopt;
  auto name = reading::stringOfLength(value["name"], 1, 500);
  if (!name) return std::nullopt;
  return Choice{text::lowercased(*user), std::move(*name),
                reading::sentText(value["agent_name"], 320)};
}

std::optional<ThreadVeltoRouting::Interruption> ThreadVeltoRouting::Interruption::read(
    JSONValueRef value) {
  if (!value || value.isNull()) return std::nullopt;
  const bool retryRequest = reading::flag(value["retry_request"]);
  const std::vector<std::string> notes =
      reading::records(value["notes"], maximumNotes,
                       [](const JSONValue& item) { return reading::sentText(item, maximumNote); });
  // A retry alone does not make an interruption: without a usable note or the request flag the
  // result is none, even if "retry" is well formed. With the flag alone, the note stays empty.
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
  // A retry that fails here is left out while the note and the flag stay; a "turn_id" of 0, for
  // example, drops only the retry.
  if (retry.object() != nullptr && work && isUUIDString(*work) && turn && *turn >= 1) {
    interruption.retry = Retry{text::lowercased(*work), *turn};
  }
  return interruption;
}

std::optional<ThreadVeltoRouting> ThreadVeltoRouting::read(JSONValueRef value) {
  if (value.object() == nullptr || !isString(value["schema"], schema)) return std::nullopt;
  const auto revision = reading::whole(value["revision"]);
  if (!revision) return std::nullopt;
  const auto state = value["state"].string();
  if (!state || !isOneOf(states, *state)) return std::nullopt;
  if (value["recipients"].array() == nullptr) return std::nullopt;
  // The extra item serves the same purpose as in questionIDs: a 21st recipient refuses the routing
  // instead of being cut off. An empty array is accepted and leaves the routing without
  // recipients.
  const auto items = reading::items(value["recipients"], maximumRecipients + 1);
  if (items.size() > maximumRecipients) return std::nullopt;

  ThreadVeltoRouting routing;
  for (const JSONValue& item : items) {
    auto choice = Choice::read(item);
    // One bad recipient refuses everything, so the label does not name fewer people than the
    // server sent.
    if (!choice) return std::nullopt;
    routing.recipients.push_back(std::move(*choice));
  }
  // A missing or non-boolean value refuses the routing instead of counting as false, unlike
  // "other_agent" below, which falls back to false.
  const auto canCorrect = value["can_correct"].boolValue();
  if (!canCorrect) return std::nullopt;
  if (!messageID(value["task_source_message_id"], routing.task) ||
      !messageID(value["input_question_message_id"], routing.inputQuestion)) {
    return std::nullopt;
  }
  routing.revision = *revision;
  routing.state = std::string(*state);
  routing.canCorrect = *canCorrect;
  routing.recipientSchema = reading::string(value["recipient_schema"]);
  routing.originalText = reading::string(value["original_text"]);
  routing.otherAgent = reading::flag(value["other_agent"]);
  // A reason that breaks the rule is dropped, and the label then words the state as if none had
  // been sent: "needs_task" asks which task it is about.
  if (const auto reason = value["reason"].string(); reason && isReasonWord(*reason)) {
    routing.reason = std::string(*reason);
  }
  routing.interruption = Interruption::read(value["interruption"]);
  routing.delivery = WorkDelivery::read(value["delivery"]);
  routing.progress = WorkProgress::read(value["progress"]);
  routing.deliveredQuestions = questionIDs(value["delivered_question_ids"]);
  routing.answeredQuestions = questionIDs(value["answered_question_ids"]);
  // A repeated id drops the whole list instead of being merged: three ids with two alike make a
  // set of 2, which differs from 3. The delivered ids are not checked for repeats.
  if (routing.answeredQuestions &&
      std::set<std::string>(routing.answeredQuestions->begin(), routing.answeredQuestions->end())
              .size() != routing.answeredQuestions->size()) {
    routing.answeredQuestions.reset();
  }
  routing.addressedMark = reading::flag(value["addressed"]);
  routing.waitingWords = reading::stringOfLength(value["waiting_words"], 1, 300);
  // Only the ends matter: " · soon" is dropped, while "soon · or later" is kept.
  if (routing.waitingWords &&
      (routing.waitingWords->starts_with(separator) || routing.waitingWords->ends_with(separator))) {
    routing.waitingWords.reset();
  }
  return routing;
}

}  // namespace velto
