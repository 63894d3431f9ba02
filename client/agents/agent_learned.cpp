// Reading what an agent learned: its lessons and its facts.
#include "client/agents/agent_learned.h"

#include <unordered_set>
#include <utility>

#include "client/agents/agent_time.h"
#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

// `camel`, or `snake` when `camel` is not a member at all (a null member counts as present).
JSONValueRef memberOf(JSONValueRef object, std::string_view camel, std::string_view snake) {
  JSONValueRef value = object[camel];
  return value ? value : object[snake];
}

}  // namespace

// The length of 38 is the two characters of "o/" plus 36 more. Hex digits of either case pass, and
// dashes are accepted at any position.
bool isMemoryHandle(std::string_view text) {
  if (text.size() != 38 || !text.starts_with("o/")) return false;
  for (char c : text.substr(2)) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '-') return false;
  }
  return true;
}

// Two revisions of the same feedback have different ids, so AgentLearned::read keeps both.
std::string AgentLesson::id() const { return feedbackID + ":" + std::to_string(revision); }

std::optional<AgentLesson> AgentLesson::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  const auto feedbackID = memberOf(json, "feedbackId", "feedback_id").string();
  if (!feedbackID || !isUUIDString(*feedbackID)) return std::nullopt;
  const auto revision = json["revision"].intValue();
  if (!revision || *revision < 1) return std::nullopt;
  const auto current = memberOf(json, "currentRevision", "current_revision").intValue();
  // Equality is allowed: a lesson drawn from the newest revision has both numbers the same.
  if (!current || *current < *revision) return std::nullopt;
  const auto lesson = json["lesson"].string();
  // Trimming serves only the blank test; the lesson is stored below as sent.
  if (!lesson || text::trimmed(*lesson).empty()) return std::nullopt;
  const auto feedback = json["feedback"].string();
  // The feedback only has to be a string, so an empty one is accepted, unlike an empty lesson.
  if (!feedback) return std::nullopt;
  AgentLesson read;
  // Lower-casing makes ids that differ only in letter case equal, which the duplicate check on
  // id() relies on.
  read.feedbackID = text::lowercased(*feedbackID);
  read.revision = *revision;
  read.currentRevision = *current;
  read.lesson = std::string(*lesson);
  read.feedback = std::string(*feedback);
  // A missing or non-string state compares unequal and leaves the feedback inactive.
  read.feedbackActive = memberOf(json, "feedbackState", "feedback_state").string() == std::optional<std::string_view>("active");
  read.interpretation = reading::string(json["interpretation"]);
  read.state = reading::string(json["state"]).value_or("live");
  read.forAllAgents = memberOf(json, "forAllAgents", "for_all_agents").boolValue().value_or(false);
  read.answeredAt = agents_internal::agentTimeOf(memberOf(json, "answeredAt", "answered_at"));
  // A malformed handle costs the lesson only its handle. For a fact the handle is the identity, so
  // there the whole entry is dropped.
  if (const auto handle = json["handle"].string(); handle && isMemoryHandle(*handle)) read.handle = std::string(*handle);
  return read;
}

std::optional<AgentFact> AgentFact::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  const auto handle = json["handle"].string();
  if (!handle || !isMemoryHandle(*handle)) return std::nullopt;
  AgentFact fact;
  fact.handle = std::string(*handle);
  fact.text = reading::string(json["text"]);
  fact.byPerson = json["by"].string() == std::optional<std::string_view>("person");
  fact.at = agents_internal::agentTimeOf(json["at"]);
  return fact;
}

AgentLearned AgentLearned::read(JSONValueRef json) {
  AgentLearned learned;
  std::unordered_set<std::string> seen;
  for (const JSONValue& element : reading::items(json["lessons"])) {
    // The limit counts kept lessons, so unreadable entries and duplicates don't use up places.
    if (learned.lessons.size() == maxListed) break;
    auto lesson = AgentLesson::read(element);
    // insert reports false for an id already seen, so the first of several duplicates wins.
    if (lesson && seen.insert(lesson->id()).second) learned.lessons.push_back(std::move(*lesson));
  }
  const JSONValueRef facts = json["facts"];
  if (facts.object()) {
    // Only an explicit true counts as available. A missing or non-boolean flag gives an empty list
    // with factsUnavailable set, which callers can tell from the absent list left when "facts" is
    // no object.
    if (memberOf(facts, "memoryAvailable", "memory_available").boolValue() != std::optional<bool>(true)) {
      learned.facts.emplace();
      learned.factsUnavailable = true;
    } else {
      std::vector<AgentFact> kept;
      // The set held lesson ids until now and is reused for fact handles.
      seen.clear();
      for (const JSONValue& element : reading::items(facts["items"])) {
        if (kept.size() == maxListed) break;
        auto fact = AgentFact::read(element);
        // Handles are compared as written, so two that differ only in letter case are both kept.
        if (fact && seen.insert(fact->handle).second) kept.push_back(std::move(*fact));
      }
      learned.facts = std::move(kept);
      learned.more = facts["more"].boolValue() == std::optional<bool>(true);
    }
  }
  VELTO_POST(learned.lessons.size() <= maxListed && (!learned.facts || learned.facts->size() <= maxListed),
             "bounded lessons and facts");
  return learned;
}

}  // namespace velto
