// FirstSessionAPI: the first-run session, answering its questions and inviting colleagues;
// and MemoryAPI::firstMessage, where the briefing message was posted.
#include "client/home/first_session_api.h"

#include <string>

#include "client/conversations/chat_api.h"
#include "client/core/answer_reading.h"
#include "client/core/no_input.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "client/memory/memory_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

// Each operation makes one blocking tool call with a shared time limit, then turns the reply into
// a typed value or throws the unreadable error naming that tool. Operations that take arguments
// check them first, so a broken precondition throws before the client is used. Replies are the
// server's data, so a bad one is met with an ordinary test and a throw. No state passes from one
// call to the next except the tool client.
constexpr double kTimeout = 30;
constexpr std::string_view kFirstRead = "velto_first_read";
constexpr std::string_view kSessionTool = "velto_first_session";
constexpr std::string_view kAnswerTool = "velto_first_answer";
constexpr std::string_view kInviteTool = "velto_team_invite";
// Keep this in step with the chat area's id rule. If it were larger, firstMessage could hand out
// an id that answer then refuses.
constexpr std::size_t kLongestConversationID = 210;
constexpr std::size_t kLongestEmails = 4'000;

// The answer of velto_first_read asked for the briefing.
struct BriefingAnswer {
  std::optional<FirstMessage> briefing;
};
VELTO_STORED_FIELDS(BriefingAnswer, briefing)

struct BriefingInput {
  // The default is the request itself: BriefingInput{} already asks for the briefing.
  bool briefing = true;
};
VELTO_STORED_FIELDS(BriefingInput, briefing)

}  // namespace

FirstMessage MemoryAPI::firstMessage() const {
  BriefingAnswer answer =
      tools.call<BriefingAnswer>(Tool(std::string(kFirstRead)), BriefingInput{}, kTimeout);
  // The presence test must come first, because the other two look inside the optional. An id of
  // 210 characters passes and one of 211 is unreadable.
  if (!answer.briefing ||
      !reading::hasCharacters(answer.briefing->conversationId, 1, kLongestConversationID) ||
      answer.briefing->messageId.empty()) {
    throw VeltoError::unreadable(kFirstRead);
  }
  VELTO_POST(!answer.briefing->messageId.empty(), "a message posted in a conversation");
  // The briefing is part of a local, so without the move its strings would be copied.
  return std::move(*answer.briefing);
}

FirstSession FirstSessionAPI::read() const {
  const JSONValue answer =
      tools.call<JSONValue>(Tool(std::string(kSessionTool)), NoInput{}, kTimeout);
  auto session = FirstSession::read(answer);
  if (!session) throw VeltoError::unreadable(kSessionTool);
  return std::move(*session);
}

FirstAnswerResult FirstSessionAPI::answer(std::string_view conversationID,
                                          std::string_view question,
                                          std::string_view answer) const {
  // Each check yields its outcome, and the throw is what stops the call. The second check runs
  // only when the first holds.
  if (!VELTO_PRE(ChatAPI::isConversationID(conversationID), "a conversation by its id") ||
      !VELTO_PRE(!question.empty() && !answer.empty(), "a question and an answer, by their ids")) {
    throw UnexpectedFailure();
  }
  const JSONValue reply = tools.call<JSONValue>(
      Tool(std::string(kAnswerTool)),
      JSONValue(JSONValue::Object{
          {"conversationId", conversationID}, {"question", question}, {"answer", answer}}),
      kTimeout);
  const auto sent = reply["sent"].boolValue();
  // The session is nested here, while the answer that read() gets is itself the session.
  auto session = FirstSession::read(reply["firstSession"]);
  // This tests that "sent" is present, not that it is true: a false is a valid answer and is
  // returned to the caller.
  if (!sent || !session) throw VeltoError::unreadable(kAnswerTool);
  return FirstAnswerResult{*sent, std::move(*session)};
}

TeamInvited FirstSessionAPI::invite(std::string_view emails) const {
  if (!VELTO_PRE(reading::hasCharacters(emails, 1, kLongestEmails),
                 "at least one address, within what the server takes")) {
    throw UnexpectedFailure();
  }
  const JSONValue reply = tools.call<JSONValue>(
      Tool(std::string(kInviteTool)), JSONValue(JSONValue::Object{{"emails", emails}}), kTimeout);
  const auto sent = reply["sent"].intValue();
  // A negative count is the server's data: unreadable, never a contract check.
  if (!sent || *sent < 0) throw VeltoError::unreadable(kInviteTool);
  // Zero sent is a valid result. A missing "left" stays none and does not fail the call.
  return TeamInvited{*sent, reply["left"].intValue()};
}

// The API root's getter of this area, defined here so that the root includes no area.
FirstSessionAPI VeltoAPI::firstSession() const { return {tools}; }

}  // namespace velto
