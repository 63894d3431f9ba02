// The operations of ChatAPI on the questions waiting on the person.
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "client/conversations/chat_api.h"
#include "client/conversations/waiting_question.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kTool = "velto_questions";

struct ListInput {
  std::string action;
  std::optional<std::string> conversationId;
};
VELTO_STORED_FIELDS(ListInput, action, conversationId)

struct DismissInput {
  std::string action;
  std::string ownerId;
  std::string id;
};
VELTO_STORED_FIELDS(DismissInput, action, ownerId, id)

} // namespace

// A malformed id throws before the tool is called, and an answer without a questions array throws
// too, but a single unreadable question is merely skipped.
std::vector<WaitingQuestion> ChatAPI::waitingQuestions(
    std::optional<std::string_view> conversationID) const {
  if (!VELTO_PRE(!conversationID || isUUIDString(*conversationID),
                 "Core's id of a conversation, or none")) {
    throw UnexpectedFailure();
  }
  ListInput input{"list", std::nullopt};
  if (conversationID)
    input.conversationId = text::lowercased(*conversationID);
  const JSONValue answer =
      tools.call<JSONValue>(Tool(std::string(kTool)), input, kTimeout);
  if (answer["questions"].array() == nullptr)
    throw VeltoError::unreadable(kTool);

  std::vector<WaitingQuestion> questions;
  std::set<std::string> seen;
  // The bound counts items looked at, so skipped and repeated ones use it up too; that is why the
  // check after the loop holds.
  for (const JSONValue &item : reading::items(answer["questions"], maximumWaitingQuestions)) {
    auto question = WaitingQuestion::read(item);
    if (!question)
      continue;
    // Owner and id together identify a question: one id under two owners gives two entries, while
    // a repeated pair keeps the first. Both are lower-case UUIDs from read, so letter case cannot
    // hide a repeat.
    if (!seen.insert(question->ownerID + "/" + question->id).second)
      continue;
    questions.push_back(std::move(*question));
  }
  if (!VELTO_POST(questions.size() <= maximumWaitingQuestions,
                  "a bounded list")) {
    throw UnexpectedFailure();
  }
  return questions;
}

void ChatAPI::dismissQuestion(const WaitingQuestion &question) const {
  // Both ids are checked again because the fields are public and a caller may have filled them
  // without read. Only these two are sent, and the tool's answer is dropped unread.
  if (!VELTO_PRE(isUUIDString(question.ownerID) && isUUIDString(question.id),
                 "a question by its asker and id")) {
    throw UnexpectedFailure();
  }
  (void)tools.call<JSONValue>(
      Tool(std::string(kTool)),
      DismissInput{"dismiss", question.ownerID, question.id}, kTimeout);
}

} // namespace velto
