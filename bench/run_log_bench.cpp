// Speed of the run readers on full-size inputs: a run log of 200 lines, one over the bound
// (refused after one count), and a live feed of 250 events cut to 40.
#include <benchmark/benchmark.h>

#include <string>

#include "client/agents/agent_run_live.h"
#include "client/agents/run_log.h"
#include "client/core/json_value.h"

namespace {

// Builds the JSON of a run log with the given number of lines. Every tenth line, from index 0, is
// a milestone, so 200 lines hold 20 milestones and 180 steps; "t" climbs by 3 from 0 to 597.
velto::JSONValue logOf(int lines) {
  velto::JSONValue::Array items;
  for (int i = 0; i < lines; ++i) {
    items.push_back(velto::JSONValue::Object{
        {"kind", i % 10 == 0 ? "milestone" : "step"},
        {"mark", "done"},
        {"text", "Read the inbox and sorted " + std::to_string(i) + " messages into folders"},
        {"t", i * 3},
        {"at", "2026-03-01T10:15:30.123Z"}});
  }
  return velto::JSONValue::Object{{"schema", "velto-run-log/v1"},
                                  {"lines", std::move(items)},
                                  {"counts", velto::JSONValue::Object{{"steps", lines}}}};
}

// The log is built before the loop, so only the read is timed, together with freeing its result, a
// temporary that dies in each pass.
void BM_RunLogRead200(benchmark::State& state) {
  const velto::JSONValue log = logOf(200);
  for (auto _ : state) benchmark::DoNotOptimize(velto::RunLog::read(log));
}
BENCHMARK(BM_RunLogRead200);

void BM_RunLogRefuse201(benchmark::State& state) {
  const velto::JSONValue log = logOf(201);
  for (auto _ : state) benchmark::DoNotOptimize(velto::RunLog::read(log));
}
BENCHMARK(BM_RunLogRefuse201);

void BM_RunLogCardCut(benchmark::State& state) {
  // Reading happens once, outside the timing, so the loop measures the cut alone. The dereference
  // needs a log that the reader accepts: keep the line count within its bound, which 201 already
  // exceeds.
  const velto::RunLog log = *velto::RunLog::read(logOf(200));
  for (auto _ : state) benchmark::DoNotOptimize(log.cut(velto::RunLog::Form::card));
}
BENCHMARK(BM_RunLogCardCut);

// Builds the whole feed first and then reads the same constant value in each pass, so no pass
// depends on what an earlier one did.
void BM_AgentRunLive250(benchmark::State& state) {
  velto::JSONValue::Array events;
  for (int i = 0; i < 250; ++i) {
    events.push_back(velto::JSONValue::Object{{"kind", "activity"},
                                              {"text", " Opened message " + std::to_string(i)}});
  }
  const velto::JSONValue feed(velto::JSONValue::Object{{"events", std::move(events)}});
  for (auto _ : state) benchmark::DoNotOptimize(velto::AgentRunLive::read(feed));
}
BENCHMARK(BM_AgentRunLive250);

}  // namespace
