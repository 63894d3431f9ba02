// ThreadVeltoRouting: where a request in a shared conversation stands on its way to
// someone's assistant (the Veltos it goes to or may go to, its state and revision, the task
// it belongs to, the interruption and its retry, the delivery of its result and its
// progress), read from the routing object of a message, and its stored form.
//
// Not for the words shown under the message or for choosing recipients; those build on
// this model. The reader sees snake_case keys only: the message readers rewrite the
// routing object's keys first.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_VELTO_ROUTING_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_VELTO_ROUTING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/work_delivery.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/work_progress.h"

namespace velto {

// The routing of one request; compared field by field. Stored with one key per field,
// named as the field, absent optional fields left out; decoding requires revision, state,
// recipients, canCorrect and otherAgent and applies none of the reader's rules. A plain
// value, safe to share between threads when not modified.
struct ThreadVeltoRouting {
  // One Velto the request may go to, identified by `id`.
  struct Choice {
    std::string id;                        // the owner's user id, a lower-case UUID
    std::string name;                      // the owner's display name, 1 to 500 characters
    std::optional<std::string> agentName;  // the owner's assistant's own name, at most 320

    // `agentName`, else the owner's first word of `name` (the whole name when it has no
    // first word) followed by "'s Velto".
    [[nodiscard]] std::string answerer() const;

    // An object whose "user_id" is a UUID string (stored lower-cased) and whose "name" is a
    // string of 1 to 500 characters (untrimmed); "agent_name" kept as sent when it is a
    // string that is not blank and has at most 320 characters. None otherwise.
    [[nodiscard]] static std::optional<Choice> read(JSONValueRef value);

    friend bool operator==(const Choice&, const Choice&) = default;
  };

  // Why the work stopped and how to retry it.
  struct Interruption {
    // The interrupted work and the turn to retry.
    struct Retry {
      std::string workID;        // a lower-case UUID
      // 1 or more. No default initializer: clang would then not count this nested record
      // as default-constructible, which its stored form needs.
      std::int64_t turnID;
      friend bool operator==(const Retry&, const Retry&) = default;
    };

    std::string note;                       // the notes joined with one space; may be empty
    std::optional<Retry> retry;
    std::optional<bool> retryRequestMark;   // a retry was requested

    // The most notes looked at, and the longest note, in characters.
    static constexpr std::int64_t maximumNotes = 20;
    static constexpr std::size_t maximumNote = 2000;

    // Whether a retry was requested.
    [[nodiscard]] bool retryRequest() const { return retryRequestMark == true; }

    // The interruption of a value that is present and not null: the strings among the
    // first 20 "notes" that are not blank and have at most 2000 characters, as sent, and
    // "retry_request" (a boolean, else false); none with neither. "retry" is kept when an
    // object whose "work_id" is a UUID string (lower-cased) and whose "turn_id" is a whole
    // number of 1 or more.
    [[nodiscard]] static std::optional<Interruption> read(JSONValueRef value);

    friend bool operator==(const Interruption&, const Interruption&) = default;
  };

  std::int64_t revision = 0;                      // 0 or more
  std::string state;                              // one of `states`
  std::vector<Choice> recipients;                 // at most 20
  std::optional<std::string> recipientSchema;     // the schema the server names
  bool canCorrect = false;                        // the author may still change recipients
  std::optional<std::string> task;                // UUID of the task's message, as sent
  std::optional<std::string> inputQuestion;       // UUID of the input question, as sent
  std::optional<std::string> originalText;        // the request as the author wrote it
  bool otherAgent = false;                        // it goes to an existing agent
  std::optional<std::string> reason;              // at most 80 ASCII letters, digits, "_"
  std::optional<std::string> waitingWords;        // 1 to 300 characters
  std::optional<Interruption> interruption;
  std::optional<WorkDelivery> delivery;
  std::optional<WorkProgress> progress;
  std::optional<std::vector<std::string>> deliveredQuestions;  // UUIDs, at most 20
  std::optional<std::vector<std::string>> answeredQuestions;   // UUIDs, at most 20, distinct
  std::optional<bool> addressedMark;              // the reader always sets it

  // The schema of a routing object.
  static constexpr std::string_view schema = "velto-contextual-routing/v1";
  // The states a routing may have, in order.
  static constexpr std::array<std::string_view, 16> states{
      "routing", "needs_recipient", "needs_task", "handed_over", "queued",   "no_velto",
      "not_considered", "blocked", "waiting", "started", "finished", "replied",
      "unknown", "failed", "interrupted", "stood_down"};
  // What joins the recipient part and the status part of `label`.
  static constexpr std::string_view separator = " · ";
  // The most recipients and question ids a routing holds.
  static constexpr std::size_t maximumRecipients = 20;
  static constexpr std::size_t maximumQuestions = 20;

  // Whether the request was addressed.
  [[nodiscard]] bool addressed() const { return addressedMark == true; }

  // The one line shown under the routed message: "To " and each recipient's answerer
  // joined with ", " (or "To the existing agent"), then " · " and where the request stands,
  // either part left out when empty. `you` and `name` (the asker) go to the progress's
  // task-state words only. Postcondition "words without a dangling separator", reported
  // only. Defined in thread_velto_routing_label.cpp.
  [[nodiscard]] std::string label(bool you, std::optional<std::string_view> name) const;

  // The routing of an object of `schema` with a whole "revision" of 0 or more, a "state"
  // of `states`, at most 20 "recipients" that all read, a boolean "can_correct", and task
  // and input-question ids that are UUIDs when they are strings. The optional parts that
  // break their rules are left out by themselves; "waiting_words" that begin or end with
  // `separator` are left out too, as they would leave the label's separator dangling. None
  // otherwise; never throws.
  [[nodiscard]] static std::optional<ThreadVeltoRouting> read(JSONValueRef value);

  friend bool operator==(const ThreadVeltoRouting&, const ThreadVeltoRouting&) = default;
};

VELTO_STORED_FIELDS(ThreadVeltoRouting::Choice, id, name, agentName)
VELTO_STORED_FIELDS(ThreadVeltoRouting::Interruption::Retry, workID, turnID)
VELTO_STORED_FIELDS(ThreadVeltoRouting::Interruption, note, retry, retryRequestMark)
VELTO_STORED_FIELDS(ThreadVeltoRouting, revision, state, recipients, recipientSchema, canCorrect,
                    task, inputQuestion, originalText, otherAgent, reason, waitingWords,
                    interruption, delivery, progress, deliveredQuestions, answeredQuestions,
                    addressedMark)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_VELTO_ROUTING_H_
