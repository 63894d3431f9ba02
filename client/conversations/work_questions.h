// WorkQuestions: the question counts of a delegated task (open, answered, whether they were
// published) and the open questions that wait on the viewer, with their lenient readers.
//
// Not for the questions themselves (waiting_question.h) nor for answering them.
#ifndef VELTO_CLIENT_CONVERSATIONS_WORK_QUESTIONS_H_
#define VELTO_CLIENT_CONVERSATIONS_WORK_QUESTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// One open question of a task that waits on the viewer; compared field by field. A plain
// value, safe to share between threads when not modified.
struct WorkQuestionForYou {
  std::string id;                               // lower-case UUID
  std::string ownerID;                          // lower-case UUID
  std::string messageID;                        // lower-case UUID
  std::optional<std::int64_t> messageRevision;  // 1 or more
  std::optional<Date> askedAt;                  // when it was asked

  // The question of a JSON object whose "id", "ownerId" (else "owner_id") and "messageId"
  // (else "message_id") are UUIDs in any case, kept lower-cased; none otherwise.
  // "messageRevision" (else "message_revision") is kept when a whole number of 1 or more,
  // "askedAt" (else "asked_at") when a string read as a time. Never throws.
  [[nodiscard]] static std::optional<WorkQuestionForYou> read(JSONValueRef json);

  friend bool operator==(const WorkQuestionForYou&, const WorkQuestionForYou&) = default;
};

// A task's question counts; compared field by field. A plain value, safe to share between
// threads when not modified.
struct WorkQuestions {
  std::int64_t openCount = 0;           // open questions, 0 or more
  std::int64_t replyReceivedCount = 0;  // questions answered, 0 or more
  std::string linkage;                  // "published" or "unknown"
  std::optional<std::vector<WorkQuestionForYou>> forYou;  // at most 20, in the answer's order

  // The most questions for the viewer that are read.
  static constexpr std::int64_t maximumForYou = 20;

  // The counts of a JSON object, or none unless "openCount" and "replyReceivedCount" are
  // whole numbers of 0 or more and "linkage" is "published" or "unknown" (snake_case keys
  // are looked at only when the camelCase key is missing). "forYou" (else "for_you") is
  // none unless an array; of an array the first 20 elements are read and those that are no
  // question are skipped. Never throws.
  [[nodiscard]] static std::optional<WorkQuestions> read(JSONValueRef json);

  friend bool operator==(const WorkQuestions&, const WorkQuestions&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_WORK_QUESTIONS_H_
