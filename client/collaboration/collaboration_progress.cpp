/*
 * Builds a progress value from JSON in one pass. The sequence number, time, text and state come
 * first, and a bad one ends the read with no progress. Label, reason, final flag and plan follow
 * and cannot refuse the value. The two queries at the end look only at the stored state and label.
 */
#include "client/collaboration/collaboration_progress.h"

#include <algorithm>

#include "client/core/answer_reading.h"
#include "client/core/velto_instant.h"

namespace velto {
namespace {

constexpr std::int64_t kLongestPlan = 50;

std::optional<CollaborationPlanStep> planStep(const JSONValue& value) {
  auto id = reading::stringOfLength(value["id"], 1, 200);
  auto name = reading::stringOfLength(value["name"], 1, 1000);
  if (!id || !name) return std::nullopt;
  return CollaborationPlanStep{std::move(*id), std::move(*name)};
}

}  // namespace

std::optional<CollaborationProgress> CollaborationProgress::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  CollaborationProgress progress;
  const auto seq = value["seq"].intValue();
  if (!seq || *seq < 1) return std::nullopt;
  progress.seq = *seq;
  const auto at = VeltoInstant::parse(value["at"].string());
  if (!at) return std::nullopt;
  progress.at = *at;
  auto text = reading::stringOfLength(value["text"], 1, 1000);
  if (!text) return std::nullopt;
  progress.text = std::move(*text);
  const auto state = value["state"].string();
  if (!state || std::find(states.begin(), states.end(), *state) == states.end()) return std::nullopt;
  progress.state = std::string(*state);

  const JSONValueRef step = value["step"];
  // A step that is not an object is left out, but a step object with bad counts refuses
  // everything: 3 done of 2 gives no progress, while 0 of 1 passes. An unfit name only leaves the
  // name empty.
  if (step.object() != nullptr) {
    const auto done = step["done"].intValue();
    const auto total = step["total"].intValue();
    if (!done || !total || *total < 1 || *total > 1000 || *done < 0 || *done > *total) {
      return std::nullopt;
    }
    progress.step = CollaborationStep{*done, *total, reading::stringOfLength(step["name"], 1, 1000)};
  }
  const JSONValueRef blocked = value["blockedLabel"];
  if (blocked["derived"].boolValue() == true) {
    progress.label = reading::stringOfLength(blocked["text"], 0, 1000);
  }
  progress.reason = reading::stringOfLength(value["reason"], 0, 4000);
  progress.final = reading::flag(value["final"]);
  progress.plan = reading::records(value["plan"]["steps"], kLongestPlan, planStep);
  return progress;
}

bool CollaborationProgress::waitingOnYou() const {
  // An absent label compares unequal, so the state alone is not enough.
  return state == "waiting_on_person" && label == waitingOnYouLabel;
}

// For progress from read this means working, waiting_on_person or blocked.
bool CollaborationProgress::going() const { return state != "done" && state != "failed"; }

}  // namespace velto
