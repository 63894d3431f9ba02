// Speed of reading the project answers at their bounds: a sessions page of 50 (the largest page
// asked for) and of the 1,000 a list is cut to, every reading key repeated once so the
// first-wins rule has work to do; a suggestions answer of 1,000 suggestions with 20 members
// each; and a share proposal with 50 contexts, the project's last, each with 50 repository
// roots.
#include <benchmark/benchmark.h>

#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/projects/project_share.h"
#include "client/projects/project_suggestion.h"
#include "client/projects/sessions_page.h"

namespace {

using velto::JSONValue;

// Neighbouring sessions share a reading key through i / 2: sessions 0 and 1 both get
// reading:cli:0, and sessions 48 and 49 both get reading:cli:24. A count of 50 therefore holds 25
// distinct keys, while the session ids all differ. An odd count would leave the last key without
// its repeat.
JSONValue sessionsOf(int count) {
  JSONValue::Array sessions;
  for (int i = 0; i < count; ++i) {
    sessions.push_back(JSONValue::Object{
        {"readingKey", "reading:cli:" + std::to_string(i / 2)},
        {"sessionId", std::to_string(i)},
        {"harness", "cli"},
        {"machine", "studio"},
        {"firstAt", "2026-03-01T10:15:30.123Z"},
        {"lastAt", "2026-03-01T11:15:30Z"},
        {"firstPrompt", "Fix the flaky upload test"},
        {"turns", 12},
        {"filing", JSONValue::Object{{"status", "filed"},
                                     {"project", "atlas"},
                                     {"scores", JSONValue::Array{
                                                    JSONValue::Object{{"project", "atlas"}, {"score", 0.9}},
                                                    JSONValue::Object{{"project", "api"}, {"score", 0.4}}}}}}});
  }
  return JSONValue::Object{{"sessions", std::move(sessions)}, {"cursor", "next"}};
}

void BM_SessionsPageRead(benchmark::State& state) {
  // Built before the loop, so the time covers reading the answer and not making it.
  const JSONValue answer = sessionsOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The page lives for one iteration, so freeing it is timed along with decoding it.
    auto page = velto::StoredForm::decode<velto::SessionsPage>(answer);
    benchmark::DoNotOptimize(page);
  }
  // Counts the sessions put in, repeats included: at 1,000 the rate is per 1,000 sessions, though
  // they hold only 500 distinct keys.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SessionsPageRead)->Arg(50)->Arg(1000);

void BM_SuggestionsRead(benchmark::State& state) {
  JSONValue::Array suggestions;
  for (int i = 0; i < 1000; ++i) {
    // Exactly fits "g-", 32 hex digits padded with zeros, and the closing NUL: 2 + 32 + 1 = 35. A
    // longer format would be cut short by snprintf.
    char id[35];
    std::snprintf(id, sizeof id, "g-%032x", i);
    JSONValue::Array members;
    for (int m = 0; m < 20; ++m) {
      // Keys run from r0 to r19 and are unique within one suggestion, but every suggestion uses
      // the same twenty.
      members.push_back(JSONValue::Object{{"readingKey", "r" + std::to_string(m)},
                                          {"harness", "cli"},
                                          {"firstPrompt", "Plan the release"}});
    }
    // The readings figure matches the length of the member loop above; change the two together.
    suggestions.push_back(JSONValue::Object{{"id", std::string(id)},
                                            {"kind", "group"},
                                            {"name", "Release work"},
                                            {"readings", 20},
                                            {"members", std::move(members)}});
  }
  const JSONValue answer(JSONValue::Object{{"suggestions", std::move(suggestions)}});
  for (auto _ : state) {
    auto read = velto::StoredForm::decode<velto::SuggestionsRead>(answer);
    benchmark::DoNotOptimize(read);
  }
  // The 1000 is the bound of the loop that fills suggestions, so the rate is per suggestion and
  // not per member.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SuggestionsRead);

void BM_ShareProposalRead(benchmark::State& state) {
  JSONValue::Array contexts;
  for (int c = 0; c < 50; ++c) {
    JSONValue::Array roots;
    for (int r = 0; r < 50; ++r) {
      // The roots come in descending order, from acme/repo-49 down to acme/repo-0.
      roots.push_back(JSONValue::Object{{"repositoryId", "acme/repo-" + std::to_string(49 - r)}});
    }
    // Only context 49 carries the key that the read below asks for, so a search from the front
    // passes 49 others first.
    contexts.push_back(JSONValue::Object{
        {"projectKey", c == 49 ? "atlas" : "other-" + std::to_string(c)},
        {"policy", JSONValue::Object{{"repositoryRoots", std::move(roots)}}}});
  }
  const JSONValue proposal(JSONValue::Object{
      {"requestId", "req-1"},
      {"review", JSONValue::Object{{"version", 2}, {"hash", std::string(64, 'a')}}},
      {"scope", JSONValue::Object{{"projectContexts", std::move(contexts)}}}});
  for (auto _ : state) {
    auto review = velto::ProjectShareReview::read(proposal, "atlas");
    benchmark::DoNotOptimize(review);
  }
}
BENCHMARK(BM_ShareProposalRead);

}  // namespace
