/*
 * Checks a new standing agent against its rules, writes it as tool input and reads the server's
 * reply. The five rule tests are shared: make reports the broken ones and returns the agent
 * regardless, while keepsItsRules gives one yes or no. encoded tests nothing, so a caller who
 * needs a valid input has to ask keepsItsRules first.
 */
#include "client/agents/new_standing_agent.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/agents/agent_space.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/text_scanner.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::string_view kSpacesRule = "1 to 20 spaces, each once, by their ids";
constexpr std::string_view kSlugRule = "a slug: a lowercase letter, then 1 to 40 lowercase letters, digits or hyphens";
constexpr std::string_view kPurposeRule = "what it is for, in 1 to 4000 characters";
constexpr std::string_view kWordsRule = "standing words of at most 40000 characters";
constexpr std::string_view kBudgetRule = "limits are whole numbers, not negative";

bool isSlugTail(char byte) { return (byte >= 'a' && byte <= 'z') || text::isASCIIDigit(byte) || byte == '-'; }
bool isLowerLetter(char byte) { return byte >= 'a' && byte <= 'z'; }

// Unset spaces pass, but a list that is set and empty fails.
bool spacesKept(const NewStandingAgent& agent) {
  if (!agent.spaces) return true;
  const auto& ids = *agent.spaces;
  // Holds views into the agent's own ids, which outlive this call. insert returns false at a
  // repeated id, and that ends the test.
  std::set<std::string_view> seen;
  return !ids.empty() && ids.size() <= 20 &&
         std::all_of(ids.begin(), ids.end(),
                     [&](const std::string& id) { return AgentSpace::isID(id) && seen.insert(id).second; });
}

bool purposeKept(const NewStandingAgent& agent) {
  // Trimming is used for the blank test alone. The length is counted on the text as given, so 4000
  // letters and a trailing space are too long.
  return !text::trimmed(agent.purpose).empty() && text::hasCharacterCount(agent.purpose, 0, 4000);
}

bool wordsKept(const NewStandingAgent& agent) {
  return !agent.responsibilities || text::hasCharacterCount(*agent.responsibilities, 0, 40000);
}

bool budgetKept(const NewStandingAgent& agent) {
  // An empty budget passes, since all_of is true over nothing.
  return !agent.budget || std::all_of(agent.budget->begin(), agent.budget->end(), [](const auto& limit) {
    return !limit.first.empty() && limit.second >= 0;
  });
}

}  // namespace

NewStandingAgent NewStandingAgent::make(NewStandingAgent agent) {
  (void)VELTO_PRE(spacesKept(agent), kSpacesRule);
  (void)VELTO_PRE(isSlug(agent.slug), kSlugRule);
  (void)VELTO_PRE(purposeKept(agent), kPurposeRule);
  (void)VELTO_PRE(wordsKept(agent), kWordsRule);
  (void)VELTO_PRE(budgetKept(agent), kBudgetRule);
  return agent;
}

bool NewStandingAgent::isSlug(std::string_view text) {
  text::Scanner scan(text);
  // Each run consumes what it matches: "trips" is "t", then "rips", then the end. "t" fails the
  // second run, which needs at least one character, and "trips!" fails at the end test. A slug is
  // therefore 2 to 41 characters long.
  return scan.asciiRun(&isLowerLetter, 1, 1) && scan.asciiRun(&isSlugTail, 1, 40) && scan.atEnd();
}

bool NewStandingAgent::keepsItsRules() const {
  return spacesKept(*this) && isSlug(slug) && purposeKept(*this) && wordsKept(*this) && budgetKept(*this);
}

JSONValue NewStandingAgent::encoded() const {
  JSONValue::Object input{{"slug", slug}, {"purpose", purpose}};
  if (responsibilities) input.insertOrAssign("responsibilities", *responsibilities);
  if (schedule) input.insertOrAssign("schedule", schedule->encoded());
  if (budget) {
    JSONValue::Object limits;
    for (const auto& [name, limit] : *budget) limits.insertOrAssign(name, limit);
    input.insertOrAssign("budget", std::move(limits));
  }
  // Tests whether the flag was set, not its value, so an explicit false is sent too.
  if (wakeByPeers) input.insertOrAssign("wakeByPeers", *wakeByPeers);
  if (spaces) {
    JSONValue::Array ids;
    for (const std::string& id : *spaces) ids.push_back(JSONValue(id));
    input.insertOrAssign("spaces", std::move(ids));
  }
  return input;
}

std::optional<AgentCreated> AgentCreated::read(JSONValueRef answer) {
  const JSONValueRef agent = answer["agent"];
  const JSONValueRef replayed = answer["replayed"];
  if (answer.object() == nullptr || !agent.has_value() || agent.isNull()) return std::nullopt;
  // A flag of another kind, such as "yes", rejects the whole answer. A missing or null one is
  // accepted and stays unset; it doesn't become false.
  if (replayed.has_value() && !replayed.isNull() && !replayed.boolValue()) return std::nullopt;
  // Dereferencing is valid because a missing agent has already returned above. The agent's kind is
  // not tested here; the getters return none when a member isn't a string.
  return AgentCreated{*agent.get(), replayed.boolValue()};
}

std::optional<std::string> AgentCreated::slug() const { return reading::string(agent["slug"]); }

std::optional<std::string> AgentCreated::id() const {
  if (auto id = reading::string(agent["agentId"])) return id;
  return reading::string(agent["id"]);
}

std::optional<std::string> AgentCreated::handle() const {
  auto slug = this->slug();
  if (!slug) return std::nullopt;
  if (slug->starts_with('@')) return slug;
  return "@" + *slug;
}

}  // namespace velto
