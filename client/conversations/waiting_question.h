// WaitingQuestion: a question an agent asked in a conversation that waits on
// the person until it is answered or put away.
//
// Not for listing or dismissing questions; ChatAPI::waitingQuestions and
// ChatAPI::dismissQuestion do that.
#ifndef VELTO_CLIENT_CONVERSATIONS_WAITING_QUESTION_H_
#define VELTO_CLIENT_CONVERSATIONS_WAITING_QUESTION_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// One waiting question, identified by `id`; compared field by field. A plain
// value.
struct WaitingQuestion {
  std::string id;      // a UUID in lower case
  std::string ownerID; // the asker, a UUID in lower case
  std::optional<std::int64_t> messageRevision; // 1 or more
  std::string messageID;                       // a UUID in lower case
  std::optional<std::string> discussionID;     // a lower-case UUID
  std::string question;                        // trimmed, 1 to 60000 characters
  std::optional<Date> askedAt;
  std::string askerName = "Someone"; // 1 to 500 characters
  std::string agentName = "Velto";   // 1 to 200 characters
  bool yours = false;

  static constexpr std::size_t maximumQuestion = 60000;

  // A question object: each key in camelCase, else (only when absent)
  // snake_case. None without UUID "id", "ownerId" and "messageId" strings and a
  // question of 1 to 60000 characters. Never throws.
  [[nodiscard]] static std::optional<WaitingQuestion> read(JSONValueRef json);

  friend bool operator==(const WaitingQuestion &,
                         const WaitingQuestion &) = default;
};

} // namespace velto

#endif // VELTO_CLIENT_CONVERSATIONS_WAITING_QUESTION_H_
