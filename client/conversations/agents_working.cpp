/*
 * Reads one array of agents at work in two separate passes, one for the lines and one for the
 * approval links. The links are keyed by line position, so both passes must keep the same element
 * bound and the same lineOf test. If one changed alone, a link could land on another agent's line.
 */
#include "client/conversations/agents_working.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/web_link.h"
#include "contract/check.h"

namespace velto {

namespace {

// The line of one element, or none when it shows no line.
std::optional<std::string> lineOf(const JSONValue& item) {
  return reading::displayText(item["words"], maximumAgentWorkingLine);
}

std::optional<std::string> approvalLink(const JSONValue& item) {
  const JSONValueRef waiting = item["waiting"];
  if (!reading::isFilledObject(waiting)) return std::nullopt;
  if (JSONValue::readText(waiting["reason"]) != "approval") return std::nullopt;
  auto link = reading::displayText(waiting["approvalUrl"], maximumApprovalLink);
  if (!link) return std::nullopt;
  return webLink(link);
}

}  // namespace

std::vector<std::string> readAgentsWorking(JSONValueRef value) {
  std::vector<std::string> lines;
  for (const JSONValue& item : reading::items(value, maximumAgentsWorking)) {
    if (auto line = lineOf(item)) lines.push_back(std::move(*line));
  }
  VELTO_POST(lines.size() <= static_cast<std::size_t>(maximumAgentsWorking),
             "at most twenty agents at work");
  return lines;
}

std::map<std::int64_t, std::string> readApprovalLinks(JSONValueRef value) {
  std::map<std::int64_t, std::string> links;
  std::int64_t position = 0;
  for (const JSONValue& item : reading::items(value, maximumAgentsWorking)) {
    if (!lineOf(item)) continue;
    if (auto link = approvalLink(item)) links.emplace(position, std::move(*link));
    // Counts shown lines, not elements. If the first element has no readable words and the second
    // has words and a link, that link gets key 0. A shown line without a link still moves the
    // count on.
    ++position;
  }
  VELTO_POST(std::all_of(links.begin(), links.end(),
                         [](const auto& entry) { return entry.first < maximumAgentsWorking; }),
             "a page only for a line shown");
  return links;
}

}  // namespace velto
