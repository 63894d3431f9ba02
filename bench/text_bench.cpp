// Speed of the text module's hot functions and of the server timestamp reader.
#include <benchmark/benchmark.h>

#include <string>

#include "client/core/text.h"
#include "client/core/velto_time.h"

namespace {

// The text is made on the first call and kept for the process, so later calls only hand out a
// reference. It has white space at both ends, which gives the trimming work on each side.
const std::string& asciiText() {
  static const std::string text =
      "  The quick brown fox jumps over the lazy dog; see you at 10:30 tomorrow.\r\n  ";
  return text;
}

// The ends are an ideographic space and a no-break space, white space outside ASCII. Between them
// stand sequences in which several code points form one grapheme cluster: the family emoji is five
// code points, 18 bytes in UTF-8, and one cluster.
const std::string& mixedText() {
  static const std::string text =
      "\u3000Caf\u00E9 e\u0301 \u4F60\u597D\u4E16\u754C \u041F\u0440\u0438\u0432\u0435\u0442 "
      "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F44D\U0001F3FD \U0001F1EF\U0001F1F5 "
      "done\u00A0";
  return text;
}

void BM_CharacterCountASCII(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(velto::text::characterCount(asciiText()));
  // The rate is in bytes of the text, not in characters, so the ASCII and mixed runs compare by
  // input size.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(asciiText().size()));
}
BENCHMARK(BM_CharacterCountASCII);

void BM_CharacterCountMixed(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(velto::text::characterCount(mixedText()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(mixedText().size()));
}
BENCHMARK(BM_CharacterCountMixed);

void BM_TrimmedASCII(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(velto::text::trimmed(asciiText()));
}
BENCHMARK(BM_TrimmedASCII);

void BM_TrimmedMixed(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(velto::text::trimmed(mixedText()));
}
BENCHMARK(BM_TrimmedMixed);

// Each pass reads the same well-formed timestamp with milliseconds and a Z, so the figure says
// nothing about other forms or refused input.
void BM_VeltoTimeDate(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(velto::VeltoTime::date("2024-05-01T10:20:30.123Z"));
  }
}
BENCHMARK(BM_VeltoTimeDate);

}  // namespace
