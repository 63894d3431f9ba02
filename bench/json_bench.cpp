// Decoding a large conversation page: JSONValue::parse beside simdjson's own parse of the same
// bytes (the limit) and nlohmann::json's parse; writing it back with JSONWriter.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <nlohmann/json.hpp>
#include <string>

#include "client/core/json_value.h"
#include "client/core/json_writer.h"

namespace {

// A conversation page of about 5 MB: messages with ids, timestamps, text, authors and nested
// content blocks, in snake_case as the server sends them.
const std::string& page() {
  static const std::string text = [] {
    std::string out = R"({"conversation_id":"0f8fad5b-d9cb-469f-a165-70867728950e","shared":true,"messages":[)";
    for (int i = 0; out.size() < 5 * 1024 * 1024; ++i) {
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
    return out;
  }();
  return text;
}

void BM_JSONValueParse(benchmark::State& state) {
  const std::string& text = page();
  for (auto _ : state) {
    velto::JSONValue value = velto::JSONValue::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JSONValueParse)->Unit(benchmark::kMillisecond);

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

}  // namespace
