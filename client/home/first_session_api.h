// FirstSessionAPI: the record of the area of the first-run session on the Core server: the
// session the first-run screen shows, answering its card's questions and inviting
// colleagues. The briefing message's place is read by MemoryAPI::firstMessage, defined
// beside these operations.
//
// Not for the area's records (first_session.h).
#ifndef VELTO_CLIENT_HOME_FIRST_SESSION_API_H_
#define VELTO_CLIENT_HOME_FIRST_SESSION_API_H_

#include <string_view>

#include "client/core/tool_client.h"
#include "client/home/first_session.h"

namespace velto {

// The area of the first-run session: made from a tool client (`FirstSessionAPI{tools}`), or
// handed out by VeltoAPI::firstSession(). A value, cheap to copy (copies share the token
// provider, the HTTP client and the org scope); safe to share between threads.
//
// Every operation is one tool call of 30 seconds and blocks; a broken precondition is
// reported and throws UnexpectedFailure before any request; an answer that does not read
// throws the unreadable VeltoError naming the tool; the tool client's failures pass
// unchanged.
struct FirstSessionAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // What the first-run screen shows (velto_first_session, {}), read by FirstSession::read.
  [[nodiscard]] FirstSession read() const;

  // Answers the question `question` with the choice `answer` in the first-run conversation
  // `conversationID` (velto_first_answer, all three sent as given), and the session after
  // it. Preconditions "a conversation by its id" (the chat area's conversation id rule: 1
  // to 210 characters without a space, so a card of any readable first message can be
  // answered) and "a question and an answer, by their ids" (both not empty). Unreadable
  // unless "sent" is a Boolean and "firstSession" reads as a session.
  [[nodiscard]] FirstAnswerResult answer(std::string_view conversationID, std::string_view question,
                                         std::string_view answer) const;

  // Invites colleagues by the mail addresses in `emails` (one text, sent as given, not
  // split; velto_team_invite). Precondition "at least one address, within what the server
  // takes" (1 to 4,000 characters). Unreadable unless "sent" is a whole number that is not
  // negative; "left" is kept when it is a whole number.
  [[nodiscard]] TeamInvited invite(std::string_view emails) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_FIRST_SESSION_API_H_
