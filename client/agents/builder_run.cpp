/*
 * Builds the run records from their parts and from JSON answers. The readers check the members a
 * record cannot do without and give none if one is missing, then pass everything to the matching
 * make function. Optional members that do not read are left empty or false, so they never cost the
 * whole record. Callers of make must keep its preconditions themselves.
 */
#include "client/agents/builder_run.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

// The empty test is needed because all_of is true for an empty range. Size counts bytes, which
// equals characters here since only ASCII passes: "run7" is accepted, "run-7" fails at the hyphen.
bool isRunID(std::string_view id) {
  return !id.empty() && id.size() <= 40 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

std::optional<BuilderLine> readLine(const JSONValue& value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  auto words = JSONValue::readText(value["text"]);
  if (!words) return std::nullopt;
  const auto tone = value["tone"].string();
  // Two cases fall back to done: a tone that is no string skips the lookup, and an unknown word
  // makes the lookup give none. So "problem" is kept and "Problem" becomes done.
  return BuilderLine::make(std::move(*words),
                           (tone ? fromRawValue<BuilderLine::Tone>(*tone) : std::nullopt)
                               .value_or(BuilderLine::Tone::done));
}

}  // namespace

AuthorTemplate AuthorTemplate::make(std::string id, std::string conversation) {
  VELTO_PRE(reading::hasCharacters(id, 1, 60) && reading::hasCharacters(conversation, 1, 40),
            "a template and a conversation, by id");
  return AuthorTemplate{std::move(id), std::move(conversation)};
}

BuilderLine BuilderLine::make(std::string text, Tone tone) {
  VELTO_PRE(!text.empty(), "a step says something");
  return BuilderLine{std::move(text), tone};
}

BuilderRun BuilderRun::make(std::string id, std::string status, bool live,
                            std::optional<Date> startedAt, std::vector<BuilderLine> lines,
                            std::optional<JSONValue> answer, std::optional<std::string> capID,
                            std::optional<std::string> continues,
                            std::optional<std::string> pickedUpBy,
                            std::optional<std::string> tool) {
  // Tested before the moves below empty the strings. The length of lines is not checked here;
  // read() is what keeps it within maxLines.
  VELTO_PRE(!id.empty() && !status.empty(), "a run names itself and how it stands");
  // Initialised by position, so the order must follow the member declarations. The last four are
  // of one type, and swapping two would still compile.
  return BuilderRun{std::move(id),       std::move(status),     live,
                    startedAt,           std::move(lines),      std::move(answer),
                    std::move(capID),    std::move(continues),  std::move(pickedUpBy),
                    std::move(tool)};
}

std::optional<BuilderRun> BuilderRun::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  auto id = JSONValue::readText(value["runId"]);
  auto status = JSONValue::readText(value["status"]);
  if (!id || !status) return std::nullopt;

  std::vector<BuilderLine> lines;
  for (const JSONValue& item : reading::items(value["lines"])) {
    // Counts kept lines, not items seen: of 250 items with 60 unreadable, all 190 others are kept.
    if (lines.size() == maxLines) break;
    if (auto line = readLine(item)) lines.push_back(std::move(*line));
  }
  std::optional<JSONValue> answer;
  // Copied so that the run owns its answer instead of referring to the caller's JSON.
  if (const JSONValueRef given = value["answer"]; given && !given.isNull()) answer = given.copy();
  return make(std::move(*id), std::move(*status), reading::flag(value["live"]),
              reading::time(value["startedAt"]), std::move(lines), std::move(answer),
              JSONValue::readText(value["capId"]), JSONValue::readText(value["continues"]),
              JSONValue::readText(value["pickedUpBy"]), JSONValue::readText(value["tool"]));
}

BuilderRunSummary BuilderRunSummary::make(std::string id, std::string status, bool live,
                                          std::string request, std::optional<Date> startedAt,
                                          std::optional<std::string> lastLine,
                                          std::optional<std::string> changing, bool isTemplate,
                                          std::optional<std::string> tool) {
  VELTO_PRE(isRunID(id) && !status.empty() && !request.empty(),
            "a run names itself by letters and digits, how it stands and what was asked");
  return BuilderRunSummary{std::move(id),      std::move(status),   live,
                           std::move(request), startedAt,           std::move(lastLine),
                           std::move(changing), isTemplate,         std::move(tool)};
}

std::optional<BuilderRunSummary> BuilderRunSummary::read(JSONValueRef value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  auto id = JSONValue::readText(value["runId"]);
  auto status = JSONValue::readText(value["status"]);
  auto request = JSONValue::readText(value["request"]);
  // The id's form is tested here so that a malformed one drops the row instead of breaking make's
  // precondition. The order matters: id is dereferenced only once it is known to be there.
  if (!id || !isRunID(*id) || !status || !request) return std::nullopt;
  return make(std::move(*id), std::move(*status), reading::flag(value["live"]), std::move(*request),
              reading::time(value["startedAt"]), JSONValue::readText(value["lastLine"]),
              JSONValue::readText(value["changing"]), reading::flag(value["template"]),
              JSONValue::readText(value["tool"]));
}

}  // namespace velto
