// What an agent learned: the lessons it drew from the person's feedback (AgentLesson) and
// the facts it keeps in memory (AgentFact), read together (AgentLearned) from the answer of
// the feedback tool's "learned" operation. Lenient: an entry that breaks a rule is dropped,
// never failing the read.
#ifndef VELTO_CLIENT_AGENTS_AGENT_LEARNED_H_
#define VELTO_CLIENT_AGENTS_AGENT_LEARNED_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// One lesson the agent drew from one revision of a piece of feedback.
struct AgentLesson {
  std::string feedbackID;  // a UUID, lower-cased
  std::int64_t revision = 1;
  std::int64_t currentRevision = 1;  // never below revision
  bool feedbackActive = false;
  std::string feedback;
  std::string lesson;  // untrimmed, never blank
  std::optional<std::string> interpretation;
  std::string state = "live";
  bool forAllAgents = false;
  std::optional<Date> answeredAt;
  std::optional<std::string> handle;  // "o/" and 36 hex digits or "-"

  // feedbackID, ":" and the revision.
  [[nodiscard]] std::string id() const;

  // The lesson in `json`; none when a required member is missing or breaks its rule. A
  // snake_case key is read only when its camelCase key is absent.
  [[nodiscard]] static std::optional<AgentLesson> read(JSONValueRef json);

  bool operator==(const AgentLesson&) const = default;
};

// One fact the agent keeps in memory.
struct AgentFact {
  std::string handle;
  std::optional<std::string> text;
  bool byPerson = false;
  std::optional<Date> at;

  [[nodiscard]] const std::string& id() const& { return handle; }
  const std::string& id() const&& = delete;  // would dangle

  // The fact in `json`; none without a handle of the memory's form.
  [[nodiscard]] static std::optional<AgentFact> read(JSONValueRef json);

  bool operator==(const AgentFact&) const = default;
};

// What an agent learned.
struct AgentLearned {
  // The most lessons and facts kept.
  static constexpr std::size_t maxListed = 50;

  std::vector<AgentLesson> lessons;          // each id once, in answer order
  std::optional<std::vector<AgentFact>> facts;  // none without a "facts" object
  bool factsUnavailable = false;             // the memory is not available
  bool more = false;                          // more facts than listed

  // The answer of the learned reading; any JSON value. The first maxListed lessons and facts
  // read are kept, each from the first reading::kListBound elements of its list.
  [[nodiscard]] static AgentLearned read(JSONValueRef json);

  bool operator==(const AgentLearned&) const = default;
};

// Whether `text` is a memory handle: "o/" and 36 hexadecimal digits or "-".
[[nodiscard]] bool isMemoryHandle(std::string_view text);

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_LEARNED_H_
