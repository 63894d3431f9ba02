// Speed of the agents page readers on full-size inputs: a page at its bounds (200
// computers, 1000 rows in each row list), the same page far past them (cut before reading),
// the page's rows, and a coding-assistant report at its bounds (16 harnesses of 8 accounts
// with 64 models each).
#include <benchmark/benchmark.h>

#include <string>

#include "client/agents/agents_overview.h"
#include "client/agents/machine_assistant.h"
#include "client/core/json_value.h"

namespace {

using velto::JSONValue;

// Times readers over JSON built in memory. Each benchmark prepares its input before its loop, so
// the loop holds nothing but the call to read() or rows(), with DoNotOptimize keeping the result
// from being discarded. Pages are assembled from numbered rows that share one shape; the assistant
// report is put together inside its own benchmark.
JSONValue rowOf(const std::string& ref) {
  return JSONValue::Object{{"ref", ref},
                           {"name", "Morning mail " + ref},
                           {"kind", "job"},
                           {"status", JSONValue::Object{{"words", "Running"}, {"tone", "ok"}}},
                           {"path", "/agents/job/" + ref},
                           {"members", JSONValue::Array{JSONValue::Object{{"ref", ref + "-m"}}}}};
}

// Numbers the rows from 0, so rowsOf("job", 3) holds the refs job0, job1 and job2; a count of 0
// gives an empty array.
JSONValue rowsOf(const std::string& prefix, int count) {
  JSONValue::Array rows;
  for (int i = 0; i < count; ++i) rows.push_back(rowOf(prefix + std::to_string(i)));
  return rows;
}

// The scale multiplies the computers and the three top-level row lists, but not the five "also"
// rows of each computer. A scale of 5 gives 1000 computers and 5000 rows in each of those lists.
JSONValue pageOf(int scale) {
  JSONValue::Array computers;
  for (int i = 0; i < 200 * scale; ++i) {
    // Room for 36 characters and the terminating null: the fixed prefix takes 24 and %012d pads
    // the index to 12, so 7 ends in 000000000007.
    char device[37];
    std::snprintf(device, sizeof device, "00000000-0000-4000-8000-%012d", i);
    // The dash after the computer's index keeps refs distinct: without it, row 12 of computer 1
    // and row 2 of computer 11 would both be also112.
    computers.push_back(JSONValue::Object{
        {"deviceId", device},
        {"name", "Computer " + std::to_string(i)},
        {"engines", JSONValue::Array{"claude", "codex"}},
        {"cli", rowOf("cli" + std::to_string(i))},
        {"also", rowsOf("also" + std::to_string(i) + "-", 5)}});
  }
  return JSONValue::Object{{"schema", "velto-agents-page/v1"},
                           {"computers", std::move(computers)},
                           {"jobs", rowsOf("job", 1000 * scale)},
                           {"apps", rowsOf("app", 1000 * scale)},
                           {"notSeen", rowsOf("new", 1000 * scale)}};
}

void BM_AgentsPageAtItsBounds(benchmark::State& state) {
  const JSONValue page = pageOf(1);
  for (auto _ : state) benchmark::DoNotOptimize(velto::AgentsOverview::read(page));
}
BENCHMARK(BM_AgentsPageAtItsBounds);

void BM_AgentsPageFivefoldPastItsBounds(benchmark::State& state) {
  const JSONValue page = pageOf(5);
  for (auto _ : state) benchmark::DoNotOptimize(velto::AgentsOverview::read(page));
}
BENCHMARK(BM_AgentsPageFivefoldPastItsBounds);

void BM_AgentsPageRows(benchmark::State& state) {
  // Reading happens once, here, and must yield a page, since the result is dereferenced unchecked.
  const velto::AgentsOverview page = *velto::AgentsOverview::read(pageOf(1));
  for (auto _ : state) benchmark::DoNotOptimize(page.rows());
}
BENCHMARK(BM_AgentsPageRows);

void BM_MachineAssistantAtItsBounds(benchmark::State& state) {
  JSONValue::Array models;
  for (int m = 0; m < 64; ++m) {
    models.push_back(JSONValue::Object{{"id", "model-" + std::to_string(m)},
                                       {"efforts", JSONValue::Array{"low", "medium", "high"}}});
  }
  JSONValue::Array accounts;
  for (int a = 0; a < 8; ++a) {
    // The models are copied, not moved, because every account and harness reuses the same list.
    accounts.push_back(JSONValue::Object{
        {"kind", "subscription"},
        {"signedIn", true},
        {"models", models},
        {"windows", JSONValue::Array{JSONValue::Object{{"type", "5h"}, {"usedPercent", 40}}}}});
  }
  JSONValue::Array harnesses;
  for (int h = 0; h < 16; ++h) {
    // Each harness carries 64 models of its own plus 8 times 64 in its accounts, 576 in all, so
    // the report holds 9216 model entries.
    harnesses.push_back(JSONValue::Object{{"id", "harness-" + std::to_string(h)},
                                          {"name", "Harness"},
                                          {"models", models},
                                          {"accounts", accounts}});
  }
  const JSONValue report(JSONValue::Object{{"reportedAt", "2026-03-01T10:00:00Z"},
                                           {"harnesses", std::move(harnesses)}});
  for (auto _ : state) benchmark::DoNotOptimize(velto::MachineAssistant::read(report));
}
BENCHMARK(BM_MachineAssistantAtItsBounds);

}  // namespace
