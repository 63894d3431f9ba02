// Feedback on an agent's work: a write of feedback (AgentFeedbackWrite, with what it is about,
// AgentFeedbackAbout), one feedback record with its revisions (AgentFeedback,
// AgentFeedbackRevision and the records nested in a revision) and a page of them
// (AgentFeedbackPage), decoded strictly from the feedback tool's answers.
//
// Not the operations (AgentsAPI::feedback and sendFeedback).
#ifndef VELTO_CLIENT_AGENTS_AGENT_FEEDBACK_H_
#define VELTO_CLIENT_AGENTS_AGENT_FEEDBACK_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// What new feedback is about: a run, an item of a run, or both, by Core's ids as given.
struct AgentFeedbackAbout {
  std::optional<std::string> runId;
  std::optional<std::string> itemId;

  // Reports "a run named by Core's id" and "an item named by Core's id" (each absent or a
  // UUID) when broken; made all the same.
  [[nodiscard]] static AgentFeedbackAbout make(std::optional<std::string> runID, std::optional<std::string> itemID);

  [[nodiscard]] bool isEmpty() const { return !runId && !itemId; }

  friend bool operator==(const AgentFeedbackAbout&, const AgentFeedbackAbout&) = default;
};

VELTO_STORED_FIELDS(AgentFeedbackAbout, runId, itemId)

// One write of feedback: give new feedback, revise it or withdraw it. A value; equality
// member by member.
struct AgentFeedbackWrite {
  enum class Operation { give, revise, withdraw };

  std::string agent;
  Operation operation = Operation::give;
  // The record changed (a UUID); none for give.
  std::optional<std::string> feedbackID;
  // The person's words; none for withdraw.
  std::optional<std::string> body;
  std::optional<std::string> correctedExample;
  // Give only, and only when it names a run or an item.
  std::optional<AgentFeedbackAbout> about;
  // Revise and withdraw only: the revision the change was made from.
  std::optional<std::int64_t> expectedRevision;
  // The caller's key for this write: 8 to 200 characters.
  std::string idempotencyKey;

  // The longest body or example, in characters.
  static constexpr std::size_t maxWords = 20000;

  // A write. Reports each broken rule ("an agent is named by its id or @slug", "only new
  // feedback names none", "feedback is named by its id", "a change names the revision it was
  // made from", "feedback holds the person's words", "an example of at most 20000
  // characters", "a write's key") and keeps only the members `operation` takes.
  [[nodiscard]] static AgentFeedbackWrite make(std::string agent, Operation operation,
                                               std::optional<std::string> feedbackID,
                                               std::optional<std::string> body,
                                               std::optional<std::string> correctedExample,
                                               std::optional<AgentFeedbackAbout> about,
                                               std::optional<std::int64_t> expectedRevision, std::string key);

  // Whether the write may be sent: the key, the example, the id and revision its operation
  // needs, and the words of a give or revise.
  [[nodiscard]] bool passesSendRule() const;

  // The tool input: "agent", "operation", "idempotencyKey" and each member that is held
  // ("feedbackId", "body", "correctedExample", "about", "expectedRevision").
  [[nodiscard]] JSONValue encoded() const;

  friend bool operator==(const AgentFeedbackWrite&, const AgentFeedbackWrite&) = default;
};

template <>
struct RawValues<AgentFeedbackWrite::Operation> {
  static constexpr std::array values{RawCase{AgentFeedbackWrite::Operation::give, "give"},
                                     RawCase{AgentFeedbackWrite::Operation::revise, "revise"},
                                     RawCase{AgentFeedbackWrite::Operation::withdraw, "withdraw"}};
};

// One revision of a feedback record. A value identified by `id`; equality member by member.
struct AgentFeedbackRevision {
  struct Context {
    struct Snapshot {
      std::optional<std::string> title;
      std::optional<std::string> body;
      std::optional<std::string> report;
      std::optional<std::string> reportOutcome;
      friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };
    std::optional<std::string> cycleId;
    std::optional<std::string> itemId;
    std::optional<std::string> conversationId;
    std::optional<std::string> messageId;
    std::optional<Snapshot> itemSnapshot;
    std::optional<Snapshot> cycleSnapshot;
    friend bool operator==(const Context&, const Context&) = default;
  };
  struct Delivery {
    std::optional<std::string> state;
    std::optional<std::string> label;
    std::optional<std::string> holdReason;
    std::optional<std::string> cycleId;
    friend bool operator==(const Delivery&, const Delivery&) = default;
  };
  struct LessonMemory {
    std::optional<std::string> handle;
    std::optional<std::string> state;
    // Whether the lesson's memory entry is "withdrawn".
    [[nodiscard]] bool withdrawn() const { return state == "withdrawn"; }
    friend bool operator==(const LessonMemory&, const LessonMemory&) = default;
  };
  struct Response {
    std::string interpretation;
    std::optional<std::string> lesson;
    std::optional<std::string> cycleId;
    std::optional<LessonMemory> lessonMemory;
    friend bool operator==(const Response&, const Response&) = default;
  };
  struct Rule {
    std::string text;
    std::optional<std::string> state;
    std::optional<std::string> author;
    friend bool operator==(const Rule&, const Rule&) = default;
  };
  struct Inclusion {
    std::string cycleId;
    std::optional<std::int64_t> cycleSeq;
    std::optional<std::int64_t> feedbackRevision;
    friend bool operator==(const Inclusion&, const Inclusion&) = default;
  };

  std::string id;
  std::int64_t revision = 0;
  std::string state;
  std::string body;
  std::optional<std::string> correctedExample;
  std::optional<Context> context;
  // ISO 8601 as sent.
  std::optional<std::string> updatedAt;
  std::optional<Delivery> delivery;
  std::optional<Response> response;
  std::optional<Rule> rule;
  std::optional<std::vector<Inclusion>> briefInclusions;

  // The most inclusions, revisions and feedback records read from one list.
  static constexpr std::size_t maxListed = 1000;

  // Whether the state is exactly "active".
  [[nodiscard]] bool isActive() const { return state == "active"; }
  // AgentTime::date of updatedAt; none when absent or unreadable.
  [[nodiscard]] std::optional<Date> updated() const;

  friend bool operator==(const AgentFeedbackRevision&, const AgentFeedbackRevision&) = default;
};

VELTO_STORED_FIELDS(AgentFeedbackRevision::Context::Snapshot, title, body, report, reportOutcome)
VELTO_STORED_FIELDS(AgentFeedbackRevision::Context, cycleId, itemId, conversationId, messageId, itemSnapshot,
                    cycleSnapshot)
VELTO_STORED_FIELDS(AgentFeedbackRevision::Delivery, state, label, holdReason, cycleId)
VELTO_STORED_FIELDS(AgentFeedbackRevision::LessonMemory, handle, state)
VELTO_STORED_FIELDS(AgentFeedbackRevision::Response, interpretation, lesson, cycleId, lessonMemory)
VELTO_STORED_FIELDS(AgentFeedbackRevision::Rule, text, state, author)
VELTO_STORED_FIELDS(AgentFeedbackRevision::Inclusion, cycleId, cycleSeq, feedbackRevision)

// Decodes a revision object by its exact keys: "id", "revision", "state" and "body"
// required; "briefInclusions" read to maxListed elements. Never encoded.
template <>
struct StoredCoding<AgentFeedbackRevision> {
  static AgentFeedbackRevision decode(const JSONValue& value, StoredPath& path);
};

// One feedback record: its current revision and all its revisions, oldest first. A value
// identified by current.id; equality member by member.
struct AgentFeedback {
  AgentFeedbackRevision current;
  std::vector<AgentFeedbackRevision> revisions;

  [[nodiscard]] const std::string& id() const& { return current.id; }
  const std::string& id() const&& = delete;  // would dangle

  friend bool operator==(const AgentFeedback&, const AgentFeedback&) = default;
};

// Decodes a feedback object: the object itself is the current revision; its "revisions"
// (to maxListed elements) sorted stably by revision number; missing, null or empty gives
// the current revision alone. Never encoded.
template <>
struct StoredCoding<AgentFeedback> {
  static AgentFeedback decode(const JSONValue& value, StoredPath& path);
};

// A page of feedback. A value; equality member by member.
struct AgentFeedbackPage {
  std::vector<AgentFeedback> feedback;
  // Absent when the server does not say.
  std::optional<bool> hasMore;
  // The cursor of the next page, kept only when the list call takes it back (1 to
  // maxCursor characters); otherwise none, which ends the paging.
  std::optional<std::string> nextCursor;

  static constexpr std::size_t maxCursor = 2000;

  friend bool operator==(const AgentFeedbackPage&, const AgentFeedbackPage&) = default;
};

// Decodes {"feedback" (required, to maxListed), "hasMore", "nextCursor"}. Never encoded.
template <>
struct StoredCoding<AgentFeedbackPage> {
  static AgentFeedbackPage decode(const JSONValue& value, StoredPath& path);
};

// The answer of show and write: {"feedback": feedback object}.
struct AgentFeedbackAnswer {
  AgentFeedback feedback;
};

VELTO_STORED_FIELDS(AgentFeedbackAnswer, feedback)

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_FEEDBACK_H_
