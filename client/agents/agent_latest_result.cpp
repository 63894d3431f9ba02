/*
 * Reads an agent's latest result leniently and puts it into words for display. read refuses a
 * value with neither a summary nor a report before it looks at the rest, so body has text to
 * return for what it accepts. The run number and the counts are extras: without them the wording
 * changes or a part drops out, but the result stands.
 */
#include "client/agents/agent_latest_result.h"

#include <utility>
#include <vector>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

using conversations_internal::firstPresent;

constexpr std::string_view kDot = " \u00B7 ";

}  // namespace

std::optional<AgentLatestResult> AgentLatestResult::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  AgentLatestResult result;
  result.summary = reading::cutTrimmedText(value["summary"], 600);
  result.report = reading::sentText(value["report"]);
  if (!result.summary && !result.report) return std::nullopt;
  result.seq = value["seq"].intValue();
  result.at = reading::time(value["at"]);
  result.cycleID = reading::uuid(firstPresent(value, "cycleId", "cycle_id"));
  result.needsYou = reading::whole(firstPresent(value, "needsYou", "needs_you"));
  result.filedCount = reading::whole(firstPresent(value, "filedCount", "filed_count"));
  VELTO_POST(!result.body().empty(), "a result in words");
  return result;
}

std::string AgentLatestResult::runWords() const {
  return seq ? "Run #" + std::to_string(*seq) : std::string("Its last run");
}

std::string AgentLatestResult::body() const { return summary.value_or(report.value_or("")); }

std::optional<std::string> AgentLatestResult::counts() const {
  std::vector<std::string> parts;
  if (needsYou) {
    // Zero gets words of its own here, while a filed count of zero adds nothing, so a known
    // "nothing" stays distinct from a missing count.
    parts.push_back(*needsYou == 0   ? std::string("Nothing needs you")
                    : *needsYou == 1 ? std::string("1 needs you")
                                     : std::to_string(*needsYou) + " need you");
  }
  if (filedCount && *filedCount > 0) {
    parts.push_back(std::to_string(*filedCount) + " filed without showing you");
  }
  if (parts.empty()) return std::nullopt;
  std::string words = parts[0];
  // The separator goes only between parts: needsYou 2 and filedCount 3 give "2 need you · 3 filed
  // without showing you".
  for (std::size_t i = 1; i < parts.size(); ++i) words += std::string(kDot) + parts[i];
  return words;
}

}  // namespace velto
