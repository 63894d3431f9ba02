/*
 * Reads what an agent may read and what the person can choose from, and writes a change back as
 * the tool's input. Reading is lenient: a record with an unknown mode or kind gives none, and a
 * bad list element is dropped. Writing is strict: encoded throws rather than send a selection that
 * is empty or too large. folderPath is the one test of a folder scope, shared by the reading's
 * scope, the choices and chosenFolder.
 */
#include "client/agents/agent_reading.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/agents/agent_cap_card.h"
#include "client/agents/agent_detail.h"
#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/date_time_text.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::size_t kLabelChars = 200;

std::optional<std::string> textOf(JSONValueRef json) { return reading::trimmedText(json); }

std::vector<std::string> textsOf(JSONValueRef json) {
  return reading::records(json, 60, [](const JSONValue& item) { return textOf(item); });
}

// folderPath serves only as a test here. The whole scope is kept, since the path alone would lose
// the UUID in front of it.
std::optional<std::string> folderScopeOf(const JSONValue& json) {
  auto scope = reading::string(json);
  if (!scope || !AgentReadingChoice::folderPath(*scope)) return std::nullopt;
  return scope;
}

// Compares the string as sent, so "All" or " all" gives none instead of being taken for "all".
template <typename E>
std::optional<E> exactCase(JSONValueRef json) {
  const auto raw = json.string();
  return raw ? fromRawValue<E>(*raw) : std::nullopt;
}

}  // namespace

std::optional<AgentReading> AgentReading::read(JSONValueRef json) {
  const auto mode = exactCase<Mode>(json["mode"]);
  if (!reading::isFilledObject(json) || !mode) return std::nullopt;
  AgentReading reading;
  reading.offered = reading::flag(json["offered"]);
  reading.mode = *mode;
  reading.words = textsOf(json["words"]);
  // Also reached when "words" has elements but none is a usable text, such as a blank string. The
  // postcondition below depends on this line.
  if (reading.words.empty()) reading.words.emplace_back(fallbackWords);
  reading.outside = textsOf(json["outside"]);
  reading.reason = textOf(json["reason"]);
  const JSONValueRef scope = json["scope"];
  // Without a scope the lists stay empty and the dates unset, whatever the mode says.
  if (scope.has_value()) {
    reading.folders = reading::records(scope["folders"], 50, &folderScopeOf);
    reading.originals = textsOf(scope["originals"]);
    reading.views = textsOf(scope["views"]);
    reading.conversations = textsOf(scope["conversations"]);
    reading.since = agents_internal::agentTimeOf(scope["since"]);
    reading.until = agents_internal::agentTimeOf(scope["until"]);
  }
  (void)VELTO_POST(!reading.words.empty(), "at least a line");
  return reading;
}

// The kind is part of the identity: a source and an account with the same key "x" stay apart as
// "source:x" and "account:x".
std::string AgentReadingChoice::id() const { return std::string(rawValue(kind)) + ":" + key; }

std::optional<std::string> AgentReadingChoice::folderPath(std::string_view scope) {
  // 39 is the shortest scope: 36 characters of UUID, the colon, one character of path and the
  // closing slash. It also keeps the fixed offsets below within the text.
  if (text::characterCount(scope) < 39 || !scope.ends_with('/')) return std::nullopt;
  // Only the first colon must stand at 36, so the path may hold further colons.
  if (scope.find(':') != 36 || !isUUIDString(scope.substr(0, 36))) return std::nullopt;
  // Skips the UUID and colon (37) and drops the closing slash as well (38 in all): a scope of 48
  // bytes ending in "notes/work/" leaves the 10 of "notes/work".
  const std::string_view path = scope.substr(37, scope.size() - 38);
  if (path.empty() || path.starts_with('/')) return std::nullopt;
  return std::string(path);
}

std::optional<AgentReadingChoice> AgentReadingChoice::read(JSONValueRef json) {
  const auto kind = exactCase<Kind>(json["kind"]);
  // A key over the bound refuses the choice, while a long label is merely cut below: a shortened
  // key would name something else.
  auto key = reading::trimmedText(json["id"], idChars);
  auto label = textOf(json["label"]);
  if (!reading::isFilledObject(json) || !kind || !key || !label) return std::nullopt;
  if (*kind == Kind::folder && !folderPath(*key)) return std::nullopt;
  return AgentReadingChoice{*kind,
                            std::move(*key),
                            reading::cut(std::move(*label), kLabelChars),
                            reading::whole(json["originals"]),
                            reading::flag(json["chosen"]),
                            textOf(json["conversation"])};
}

AgentReadingChoice AgentReadingChoice::chosenFolder(std::string_view scope) {
  const auto path = folderPath(scope);
  (void)VELTO_PRE(path.has_value(), "a folder as a scope names it");
  // The choice is marked chosen, and its originals stay unset because a scope carries no count.
  return AgentReadingChoice{Kind::folder, std::string(scope),
                            reading::cut(path.value_or(std::string(scope)), kLabelChars), std::nullopt, true,
                            std::nullopt};
}

AgentReadingChoices AgentReadingChoices::read(JSONValueRef answer) {
  AgentReadingChoices choices;
  // A reading that does not read leaves this member empty, and the choices are still read.
  choices.reading = AgentReading::read(answer["reading"]);
  const JSONValueRef offered = answer["readingChoices"];
  choices.choices = reading::records(offered["choices"], 500, &AgentReadingChoice::read);
  agents_internal::keepEachOnce(choices.choices, [](const AgentReadingChoice& choice) { return choice.id(); });
  choices.counted = reading::flag(offered["counted"], true);
  choices.moreFolders = reading::flag(offered["moreFolders"]);
  // Holds whole strings, not views, because id() builds a temporary string on each call.
  std::set<std::string> ids;
  (void)VELTO_POST(std::all_of(choices.choices.begin(), choices.choices.end(),
                               [&](const AgentReadingChoice& choice) { return ids.insert(choice.id()).second; }),
                   "each choice once");
  return choices;
}

AgentReadingChange AgentReadingChange::make(std::string agent, AgentReading::Mode read) {
  (void)VELTO_PRE(SpacesAPI::isID(agent), "an agent is named by its id or @slug");
  AgentReadingChange change;
  change.agent = std::move(agent);
  change.read = read;
  return change;
}

bool AgentReadingChange::namesSomething() const {
  return !sources.empty() || !accounts.empty() || !folders.empty() || !spaces.empty() || !conversations.empty() ||
         !originals.empty() || !views.empty();
}

JSONValue AgentReadingChange::encoded() const {
  VELTO_REQUIRE(read != AgentReading::Mode::some || namesSomething(), "a selection names something to read");
  // Checked in every mode, before the early return: a change to all with 51 sources throws,
  // although its lists would not be sent.
  const bool bounded = sources.size() <= maxEach && accounts.size() <= maxEach && folders.size() <= maxEach &&
                       spaces.size() <= maxEach && conversations.size() <= maxEach && views.size() <= maxEach &&
                       originals.size() <= maxOriginals;
  VELTO_REQUIRE(bounded, "within the tool's bounds");
  JSONValue::Object input{{"agent", agent}, {"read", rawValue(read)}};
  // For all and none, lists and dates still set on the change are left out of the input without a
  // report.
  if (read != AgentReading::Mode::some) return input;
  const std::pair<const char*, const std::vector<std::string>*> lists[] = {
      {"sources", &sources}, {"accounts", &accounts},   {"folders", &folders}, {"spaces", &spaces},
      {"conversations", &conversations}, {"originals", &originals}, {"views", &views}};
  for (const auto& [key, list] : lists) {
    if (list->empty()) continue;
    JSONValue::Array items;
    for (const std::string& item : *list) items.push_back(JSONValue(item));
    input.insertOrAssign(key, std::move(items));
  }
  if (since) input.insertOrAssign("since", date_time_text::writeDateTime(*since, false));
  if (until) input.insertOrAssign("until", date_time_text::writeDateTime(*until, false));
  return input;
}

std::string_view ReadingWords::mode(AgentReading::Mode mode) {
  switch (mode) {
    case AgentReading::Mode::all: return all;
    case AgentReading::Mode::some: return some;
    case AgentReading::Mode::none: return none;
  }
  // Reached only by a value outside the three modes, which then reads as none. With no default
  // case, a compiler that checks enum switches can point out a mode added later.
  return none;
}

std::optional<AgentReading> AgentDetail::reading() const { return AgentReading::read(readingValue); }

}  // namespace velto
