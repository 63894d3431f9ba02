// Decoding conversation pages of 0.5, 5 and 50 MB: JSONValue::parse beside simdjson's own
// parse of the same bytes (the limit), measured as pairs in one loop, with the allocations
// and the peak of heap bytes of each parse, and the peak resident memory each adds in a
// process that parses the page once; simdjson's On-Demand walk alone (what the parse costs
// before any value is made); nlohmann::json's parse; writing a page back with JSONWriter;
// rewriting its keys.
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/per_iteration.h"
#include "bench/resident_memory.h"
#include "client/core/json_value.h"
#include "client/core/json_writer.h"

namespace {

using velto::bench::AllocationScope;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kMiB = 1024 * 1024;

// A conversation page of about `size` bytes: messages with ids, timestamps, text, authors
// and nested content blocks, in snake_case as the server sends them.
const std::string& page(std::int64_t size = 5 * kMiB) {
  static std::map<std::int64_t, std::string> made;
  auto& text = made[size];
  if (!text.empty()) return text;
  std::string out = R"({"conversation_id":"0f8fad5b-d9cb-469f-a165-70867728950e","shared":true,"messages":[)";
  for (int i = 0; static_cast<std::int64_t>(out.size()) < size; ++i) {
    if (i > 0) out += ',';
    const std::string n = std::to_string(i);
    out += R"({"id":"6ba7b810-9dad-11d1-80b4-)" + std::to_string(100000000000 + i) +
           R"(","seq":)" + n + R"(,"role":")" + (i % 3 ? "assistant" : "person") +
           R"(","created_at":"2024-05-01T10:)" + std::to_string(10 + i % 50) +
           R"(:30.123Z","author":{"id":"user-)" + n +
           R"(","display_name":"Ada Lovelace","guest":false},"text":"Message number )" + n +
           R"( with some words, a \"quote\", an \u00e9 and a newline\nin it.","content":[{"type":"text","text":"Hello there, this is the body of message )" +
           n + R"(."},{"type":"image","source":{"media_type":"image/png","size":)" +
           std::to_string(1000 + i * 7) +
           R"(,"width":640.5}}],"reactions":[{"emoji":"\ud83d\udc4d","count":2,"user_ids":["a","b"]}],"receipt_info":null,"edited":)" +
           (i % 2 ? "true" : "false") + "}";
  }
  out += R"(],"next_cursor":"c-123","has_more":false})";
  text = std::move(out);
  return text;
}

// What parses a page in a process of its own (see freshPeakOverPage).
constexpr std::string_view kPeakOption = "--velto_peak=";

// Makes the page of `bytes`, parses it once with `parser` ("velto", "dom" or "ondemand") and
// prints the resident memory that added at its height over the page's size. The page is
// copied to a string of its own size, as a body read whole is, so simdjson's DOM makes its
// padded copy of it.
int printPeakOfOneParse(std::string_view parser, std::int64_t bytes) {
  const std::string text(page(bytes));
  const double before = velto::bench::statusMiB("VmRSS");
  velto::bench::resetPeakMemory();
  if (parser == "velto") {
    velto::JSONValue value = velto::JSONValue::parse(text);
    benchmark::DoNotOptimize(value);
  } else if (parser == "dom") {
    simdjson::dom::parser fresh;
    simdjson::dom::element element;
    if (fresh.parse(text).get(element) != simdjson::SUCCESS) return 1;
    benchmark::DoNotOptimize(element);
  } else {
    // The least a parse over simdjson's On-Demand holds: a padded copy of the text and the
    // structural index of its first pass.
    const simdjson::padded_string copy(text);
    simdjson::ondemand::parser fresh;
    simdjson::ondemand::document document;
    if (fresh.iterate(copy).get(document) != simdjson::SUCCESS) return 1;
    benchmark::DoNotOptimize(document);
  }
  const double added = (velto::bench::statusMiB("VmHWM") - before) * static_cast<double>(kMiB);
  std::printf("%.6f\n", added / static_cast<double>(text.size()));
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// The resident memory one parse of the page of `bytes` with `parser` adds at its height, over
// the page's size, as a host's process that parses it once sees it: this program started
// afresh (nothing an earlier parse or benchmark left in the heap counts) with kPeakOption.
// -1 when the process fails.
double freshPeakOverPage(const char* parser, std::int64_t bytes) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  std::string option = std::string(kPeakOption) + parser + ":" + std::to_string(bytes);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    char name[] = "json_bench";
    char* const arguments[] = {name, option.data(), nullptr};
    ::execv("/proc/self/exe", arguments);
    std::_Exit(127);
  }
  ::close(out[1]);
  std::string printed;
  char buffer[64];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<std::size_t>(got));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || printed.empty()) return -1;
  return std::strtod(printed.c_str(), nullptr);
}

double millis(Clock::duration time, benchmark::IterationCount iterations) {
  return std::chrono::duration<double, std::milli>(time).count() / static_cast<double>(iterations);
}

// JSONValue::parse and simdjson's DOM parse of the same page in turn, one each per
// iteration, so load on the machine hits both alike. "ratio" is JSONValue's time over
// simdjson's; "allocations" and "peak_bytes" are those of one JSONValue::parse (the parser
// and buffers kept per thread are warm), "peak_over_page" the peak over the page's size, and
// "simdjson_peak_over_page" the same for a DOM parse from the same text (a parser of its own);
// "resident_over_page" what a parse adds to the resident memory (pages touched) on a thread
// that reads pages of this size in turn, over the page's size. "host_peak_over_page",
// "simdjson_host_peak_over_page" and "ondemand_floor_over_page" are what one parse adds to
// the resident memory at its height in a process that parses the page once (JSONValue's,
// the DOM's, and simdjson On-Demand's own: the text's copy and its index), over the page's
// size.
void BM_ParseOverSimdjson(benchmark::State& state) {
  const std::string& text = page(state.range(0));
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse");
  std::uint64_t allocations = 0;
  std::int64_t peak = 0;
  {
    const velto::JSONValue warm = velto::JSONValue::parse(text);
    const AllocationScope scope;
    velto::JSONValue value = velto::JSONValue::parse(text);
    allocations = scope.allocations();
    peak = scope.peakBytes();
    benchmark::DoNotOptimize(value);
  }
  // The same for simdjson's DOM from the same bytes: a parser of its own (its tape and string
  // buffer) and the padded copy it makes of a text without room after it.
  std::int64_t simdjsonPeak = 0;
  {
    const AllocationScope scope;
    simdjson::dom::parser fresh;
    simdjson::dom::element element;
    if (fresh.parse(text).get(element) != simdjson::SUCCESS) state.SkipWithError("parse");
    simdjsonPeak = scope.peakBytes();
    benchmark::DoNotOptimize(element);
  }
  // What a parse adds to the resident memory at its height on a thread that reads pages of
  // this size in turn (the memory kept from the last one in place): the heap bytes above
  // count what was asked for, touched or not, where the kernel counts the pages touched.
  const double resident = [&] {
    velto::bench::resetPeakMemory();
    const double before = velto::bench::statusMiB("VmRSS");
    velto::JSONValue value = velto::JSONValue::parse(text);
    benchmark::DoNotOptimize(value);
    return (velto::bench::statusMiB("VmHWM") - before) * static_cast<double>(kMiB);
  }();
  const double hostPeak = freshPeakOverPage("velto", state.range(0));
  const double simdjsonHostPeak = freshPeakOverPage("dom", state.range(0));
  const double onDemandFloor = freshPeakOverPage("ondemand", state.range(0));
  if (hostPeak < 0 || simdjsonHostPeak < 0 || onDemandFloor < 0) state.SkipWithError("peak");
  Clock::duration ours{}, theirs{};
  const auto timeOurs = [&] {
    const auto start = Clock::now();
    velto::JSONValue value = velto::JSONValue::parse(text);
    benchmark::DoNotOptimize(value);
    value = nullptr;  // freeing the document counts too
    ours += Clock::now() - start;
  };
  const auto timeTheirs = [&] {
    const auto start = Clock::now();
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse");
    benchmark::DoNotOptimize(root);
    theirs += Clock::now() - start;
  };
  velto::bench::inTurns(state, timeOurs, timeTheirs);
  state.counters["velto_ms"] = millis(ours, state.iterations());
  state.counters["simdjson_ms"] = millis(theirs, state.iterations());
  state.counters["ratio"] = millis(ours, state.iterations()) / millis(theirs, state.iterations());
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["peak_over_page"] = static_cast<double>(peak) / static_cast<double>(text.size());
  state.counters["simdjson_peak_over_page"] =
      static_cast<double>(simdjsonPeak) / static_cast<double>(text.size());
  state.counters["resident_over_page"] = resident / static_cast<double>(text.size());
  state.counters["host_peak_over_page"] = hostPeak;
  state.counters["simdjson_host_peak_over_page"] = simdjsonHostPeak;
  state.counters["ondemand_floor_over_page"] = onDemandFloor;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()) * 2);
}
BENCHMARK(BM_ParseOverSimdjson)
    ->ArgName("bytes")
    ->Arg(kMiB / 2)
    ->Arg(5 * kMiB)
    ->Arg(50 * kMiB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_JSONValueParse(benchmark::State& state) {
  const std::string& text = page();
  for (auto _ : state) {
    velto::JSONValue value = velto::JSONValue::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JSONValueParse)->Unit(benchmark::kMillisecond);

// A page of about 5 MB whose objects each have keys of their own (a map of ids, say), so no
// object repeats the keys of an earlier one: what settling objects by the keys they came
// with costs where it never pays.
void BM_JSONValueParseDistinctKeys(benchmark::State& state) {
  static const std::string text = [] {
    std::string out = "[";
    for (int i = 0; static_cast<std::int64_t>(out.size()) < 5 * kMiB; ++i) {
      if (i > 0) out += ',';
      const std::string n = std::to_string(i);
      out += R"({"a)" + n + R"(":1,"b)" + n + R"(":"two","c)" + n + R"(":true,"d)" + n + R"(":null})";
    }
    return out + "]";
  }();
  for (auto _ : state) {
    velto::JSONValue value = velto::JSONValue::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JSONValueParseDistinctKeys)->Unit(benchmark::kMillisecond);

// Parsing with the keys camelCased on the way (what the Core route client does).
void BM_JSONValueParseCamelCasingKeys(benchmark::State& state) {
  const std::string& text = page();
  for (auto _ : state) {
    velto::JSONValue value = velto::JSONValue::parseCamelCasingKeys(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JSONValueParseCamelCasingKeys)->Unit(benchmark::kMillisecond);

// simdjson's DOM parse alone (validates and builds its tape; no tree of our own).
void BM_SimdjsonDomParse(benchmark::State& state) {
  const std::string& text = page();
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SimdjsonDomParse)->Unit(benchmark::kMillisecond);

// Visits every value as JSONValue::parse does (type, keys and strings unescaped, numbers'
// raw tokens), making nothing: the share of a parse that is simdjson's.
std::size_t walk(simdjson::ondemand::value value) {
  namespace od = simdjson::ondemand;
  od::json_type type{};
  if (value.type().get(type) != simdjson::SUCCESS) return 0;
  std::size_t seen = 1;
  switch (type) {
    case od::json_type::array:
      for (auto element : value.get_array()) seen += walk(element.value_unsafe());
      return seen;
    case od::json_type::object:
      for (auto field : value.get_object()) {
        std::string_view key;
        if (field.unescaped_key().get(key) == simdjson::SUCCESS) seen += key.size();
        seen += walk(field.value().value_unsafe());
      }
      return seen;
    case od::json_type::string: {
      std::string_view text;
      if (value.get_string().get(text) == simdjson::SUCCESS) seen += text.size();
      return seen;
    }
    default:
      return seen + value.raw_json_token().size();
  }
}

void BM_SimdjsonOnDemandWalk(benchmark::State& state) {
  const std::string& text = page();
  const simdjson::padded_string padded(text);
  simdjson::ondemand::parser parser;
  for (auto _ : state) {
    simdjson::ondemand::document document;
    if (parser.iterate(padded).get(document) != simdjson::SUCCESS) state.SkipWithError("parse");
    simdjson::ondemand::value root;
    if (document.get_value().get(root) != simdjson::SUCCESS) state.SkipWithError("parse");
    benchmark::DoNotOptimize(walk(root));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SimdjsonOnDemandWalk)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
  const std::string& text = page();
  for (auto _ : state) {
    nlohmann::json value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_JSONWriterWrite(benchmark::State& state) {
  const velto::JSONValue value = velto::JSONValue::parse(page());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = velto::JSONWriter::write(value);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_JSONWriterWrite)->Unit(benchmark::kMillisecond);

void BM_CamelCasingKeys(benchmark::State& state) {
  const velto::JSONValue value = velto::JSONValue::parse(page());
  for (auto _ : state) {
    velto::JSONValue rewritten = value.camelCasingKeys();
    benchmark::DoNotOptimize(rewritten);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page().size()));
}
BENCHMARK(BM_CamelCasingKeys)->Unit(benchmark::kMillisecond);

// Copying one message out of a parsed page (a document of its own) and copying the page's
// root (shared).
void BM_CopyNestedAndRoot(benchmark::State& state) {
  const velto::JSONValue value = velto::JSONValue::parse(page());
  const velto::JSONValue& message = (*value["messages"].array())[7];
  for (auto _ : state) {
    velto::JSONValue nested = message;
    velto::JSONValue root = value;
    benchmark::DoNotOptimize(nested);
    benchmark::DoNotOptimize(root);
  }
}
BENCHMARK(BM_CopyNestedAndRoot);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]).starts_with(kPeakOption)) {
    const std::string_view what = std::string_view(argv[1]).substr(kPeakOption.size());
    const std::size_t colon = what.find(':');
    if (colon == std::string_view::npos) return 2;
    return printPeakOfOneParse(what.substr(0, colon),
                               std::strtoll(std::string(what.substr(colon + 1)).c_str(), nullptr, 10));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
