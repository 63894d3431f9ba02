// Reading a conversation page of about 5 MB into a ThreadPage (in one pass from the bytes,
// and through a JSONValue of the whole answer: every message through the shared or own
// reader, de-duplication and ordering by sequence),
// beside the JSON decode alone, and beside simdjson's DOM decode of the same bytes (the peer a
// caller would otherwise write) in one loop with the ratio of their times; the same for the
// least read of a page into ThreadMessage values, from a decoded JSONValue and straight from
// the bytes with simdjson On-Demand. The own page holds more messages than the
// reader reads (ThreadPage::maximumItemsRead), so it also measures reading up to that bound.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/per_iteration.h"
#include "client/conversations/internal/json_lookup.h"
#include "client/conversations/thread_page.h"
#include "client/core/answer_body.h"
#include "client/core/answer_cursor.h"
#include "client/core/answer_reading.h"
#include "client/core/json_value.h"
#include "client/core/velto_time.h"

namespace {

// A page of about 5 MB shaped like the JSON decode benchmark's: ids, sequence numbers,
// timestamps, authors, text, content blocks and reactions, in the wire shape of a shared or
// an own conversation.
std::string pageText(bool shared) {
  std::string out = R"({"conversationId":"0f8fad5b-d9cb-469f-a165-70867728950e","shared":)";
  out += shared ? "true" : "false";
  out += R"(,"messages":[)";
  for (int i = 0; out.size() < 5 * 1024 * 1024; ++i) {
    if (i > 0) out += ',';
    const std::string n = std::to_string(i);
    const std::string id = "6ba7b810-9dad-11d1-80b4-" + std::to_string(100000000000 + i);
    out += R"({"id":")" + id + R"(","seq":)" + n;
    if (shared) {
      out += R"(,"at":"2024-05-01T10:)" + std::to_string(10 + i % 50) +
             R"(:30.123Z","author":{"coreUserId":"0a0a0a0a-0000-4000-8000-)" +
             std::to_string(100000000000 + i % 7) + R"(","name":"Ada Lovelace","guest":false})";
    } else {
      out += R"(,"role":")" + std::string(i % 3 ? "assistant" : "user") +
             R"(","createdAt":"2024-05-01T10:)" + std::to_string(10 + i % 50) +
             R"(:30.123Z","author":{"displayName":"Ada Lovelace"})";
    }
    out += R"(,"text":"Message number )" + n +
           R"( with some words, a \"quote\", an \u00e9 and a newline\nin it.","content_blocks":[{"type":"text","text":"Hello there, this is the body of message )" +
           n + R"(."},{"type":"image","source":{"media_type":"image/png","data":"aGk="}}],)"
           R"("reactions":[{"emoji":"\ud83d\udc4d","userId":"0a0a0a0a-0000-4000-8000-000000000001","agentId":null}],"edited":)" +
           (i % 2 ? "true" : "false") + "}";
  }
  out += R"(],"before":"c-123"})";
  return out;
}

const std::string& sharedPage() {
  static const std::string text = pageText(true);
  return text;
}

const std::string& ownPage() {
  static const std::string text = pageText(false);
  return text;
}

velto::ThreadPage readPage(const velto::JSONValue& answer) {
  return velto::ThreadPage::read(answer, "0f8fad5b-d9cb-469f-a165-70867728950e");
}

void decodeOnly(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    velto::JSONValue value = velto::JSONValue::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void decodeAndRead(benchmark::State& state, const std::string& text) {
  std::size_t messages = 0;
  for (auto _ : state) {
    const velto::JSONValue value = velto::JSONValue::parse(text);
    velto::ThreadPage page = readPage(value);
    messages = page.messages.size();
    benchmark::DoNotOptimize(page);
  }
  state.counters["messages"] = static_cast<double>(messages);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_SharedPageDecodeOnly(benchmark::State& state) { decodeOnly(state, sharedPage()); }
BENCHMARK(BM_SharedPageDecodeOnly)->Unit(benchmark::kMillisecond);

void BM_SharedPageReadIntoThreadPage(benchmark::State& state) { decodeAndRead(state, sharedPage()); }
BENCHMARK(BM_SharedPageReadIntoThreadPage)->Unit(benchmark::kMillisecond);

void BM_OwnPageDecodeOnly(benchmark::State& state) { decodeOnly(state, ownPage()); }
BENCHMARK(BM_OwnPageDecodeOnly)->Unit(benchmark::kMillisecond);

void BM_OwnPageReadIntoThreadPage(benchmark::State& state) { decodeAndRead(state, ownPage()); }
BENCHMARK(BM_OwnPageReadIntoThreadPage)->Unit(benchmark::kMillisecond);

// `read` (a decode and what follows it) and simdjson's DOM decode alone of `text`, in turn, one
// each per iteration and taking turns to go first, so load on the machine hits both alike:
// "ratio" is the time of `read` over the DOM decode's, `name` the counter of its own time. The
// DOM side gets every advantage a caller could give it: its padded copy of the text made
// once, and one parser kept warm.
template <typename Text, typename Read>
void readOverDecode(benchmark::State& state, const Text& text, const char* name, Read&& read) {
  using Clock = std::chrono::steady_clock;
  const simdjson::padded_string padded{std::string_view(text)};
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse");
  Clock::duration readTime{}, decodeTime{};
  const auto timeRead = [&] {
    const auto start = Clock::now();
    read(text);
    readTime += Clock::now() - start;
  };
  const auto timeDecode = [&] {
    const auto start = Clock::now();
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse");
    benchmark::DoNotOptimize(root);
    decodeTime += Clock::now() - start;
  };
  velto::bench::inTurns(state, timeRead, timeDecode);
  const double readMs = velto::bench::perIteration<std::milli>(state, readTime);
  const double decodeMs = velto::bench::perIteration<std::milli>(state, decodeTime);
  state.counters[name] = readMs;
  state.counters["simdjson_dom_ms"] = decodeMs;
  state.counters["ratio"] = readMs / decodeMs;
}

// The whole read into a ThreadPage from the answer's bytes (ThreadPage::readJSON, in one
// pass, from an answer body read where it lies) over the decode alone.
// range(0): 1 for the shared page, 0 for the own page.
void BM_ReadOverDecode(benchmark::State& state) {
  const std::string& text = state.range(0) != 0 ? sharedPage() : ownPage();
  const velto::AnswerBody body(text);
  const std::uint64_t walks = velto::AnswerCursor::unsureCount();
  readOverDecode(state, body, "read_ms", [](const velto::AnswerBody& answer) {
    velto::ThreadPage page =
        velto::ThreadPage::readJSON(answer, "0f8fad5b-d9cb-469f-a165-70867728950e");
    benchmark::DoNotOptimize(page);
  });
  if (velto::AnswerCursor::unsureCount() != walks) state.SkipWithError("not read in one pass");
}

// The same read through a JSONValue of the whole answer: the decode, then ThreadPage::read.
// range(0): 1 for the shared page, 0 for the own page.
void BM_ReadValueOverDecode(benchmark::State& state) {
  readOverDecode(state, state.range(0) != 0 ? sharedPage() : ownPage(), "read_ms",
                 [](const std::string& text) {
                   const velto::JSONValue value = velto::JSONValue::parse(text);
                   velto::ThreadPage page = readPage(value);
                   benchmark::DoNotOptimize(page);
                 });
}

// The JSON decode alone over simdjson's DOM decode: the share of BM_ReadOverDecode's ratio
// that is the decode's. range(0): 1 for the shared page, 0 for the own page.
void BM_DecodeOverDOM(benchmark::State& state) {
  readOverDecode(state, state.range(0) != 0 ? sharedPage() : ownPage(), "decode_ms",
                 [](const std::string& text) {
                   velto::JSONValue value = velto::JSONValue::parse(text);
                   benchmark::DoNotOptimize(value);
                 });
}
BENCHMARK(BM_DecodeOverDOM)->ArgName("shared")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadOverDecode)->ArgName("shared")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadValueOverDecode)->ArgName("shared")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The least any reader of a page into ThreadMessage values does: for each message read, the
// members the page keeps of it are found in one pass, as the reader finds them, and copied
// into a message in a page's vector (id, role, text, time, sequence, author, the image of an
// own message and the reaction); then all is freed. No rule, check, de-duplication or
// ordering. Over the DOM decode, it is the least BM_ReadOverDecode's ratio can be with these
// field types when the page goes through a JSONValue.
constexpr velto::conversations_internal::KeyIndex kFloorKeys{std::array<std::string_view, 9>{
    "id", "role", "text", "at", "createdAt", "seq", "author", "content_blocks", "reactions"}};

std::vector<velto::ThreadMessage> floorRead(const velto::JSONValue& answer, bool shared) {
  using velto::JSONValue;
  std::vector<velto::ThreadMessage> messages;
  const auto items = JSONValue::readItems(answer["messages"], velto::ThreadPage::maximumItemsRead);
  messages.reserve(items.size());
  for (const JSONValue& value : items) {
    const velto::conversations_internal::KeyedMembers<kFloorKeys> item(value);
    velto::ThreadMessage& message = messages.emplace_back();
    message.id = item["id"].string().value_or("");
    message.text = item["text"].string().value_or("");
    message.seq = JSONValue::readInt(item["seq"]);
    const velto::JSONValueRef author = item["author"];
    if (shared) {
      message.at = velto::reading::time(item["at"]);
      message.authorID = JSONValue::readText(author["coreUserId"]);
      message.authorName = JSONValue::readText(author["name"]);
    } else {
      message.role = item["role"].string() == "user" ? velto::ThreadMessage::Role::person
                                                     : velto::ThreadMessage::Role::assistant;
      message.at = velto::reading::time(item["createdAt"]);
      message.agent = JSONValue::readText(author["displayName"]);
      if (const auto* blocks = item["content_blocks"].array()) {
        for (const JSONValue& block : *blocks) {
          const auto data = block["source"]["data"].string();
          if (block["type"].string() != "image" || !data) continue;
          message.images.push_back(velto::ThreadImage{
              std::string(block["source"]["media_type"].string().value_or("")),
              std::string(*data)});
        }
      }
    }
    if (const auto* reactions = item["reactions"].array()) {
      message.reactions.reserve(reactions->size());
      for (const JSONValue& row : *reactions) {
        velto::ThreadMessageReaction& reaction = message.reactions.emplace_back();
        reaction.emoji = row["emoji"].string().value_or("");
        reaction.userID = row["userId"].string().value_or("");
      }
    }
  }
  return messages;
}

// range(0): 1 for the shared page, 0 for the own page.
void BM_FloorOverDecode(benchmark::State& state) {
  const bool shared = state.range(0) != 0;
  readOverDecode(state, shared ? sharedPage() : ownPage(), "floor_ms",
                 [shared](const std::string& text) {
                   const velto::JSONValue value = velto::JSONValue::parse(text);
                   std::vector<velto::ThreadMessage> messages = floorRead(value, shared);
                   benchmark::DoNotOptimize(messages);
                 });
}
BENCHMARK(BM_FloorOverDecode)->ArgName("shared")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The least a reader of the page straight from its bytes does: simdjson On-Demand (the
// kernel this build's headers give it) walks the page once, and for each message the same
// members as floorRead are copied into a message in a page's vector, its time read by the
// same rule; then all is freed. Over the DOM decode, it is the least a one-pass reader's
// ratio can be with these field types.
std::vector<velto::ThreadMessage> onePassFloorRead(simdjson::ondemand::parser& parser,
                                                   const simdjson::padded_string& text,
                                                   bool shared) {
  namespace od = simdjson::ondemand;
  std::vector<velto::ThreadMessage> messages;
  od::document document = parser.iterate(text);
  const auto copy = [](od::value value, std::string& out) {
    std::string_view view;
    if (value.get_string().get(view) == simdjson::SUCCESS) out.assign(view);
  };
  for (auto member : document.get_object()) {
    std::string_view key = member.unescaped_key();
    if (key != "messages") continue;
    od::array items = member.value().get_array();
    messages.reserve(velto::ThreadPage::maximumItemsRead);
    for (auto element : items) {
      // Elements past the bound are stepped over, not read.
      if (std::cmp_greater_equal(messages.size(), velto::ThreadPage::maximumItemsRead)) continue;
      velto::ThreadMessage& message = messages.emplace_back();
      for (auto field : element.get_object()) {
        const std::string_view name = field.unescaped_key();
        od::value value = field.value();
        if (name == "id") {
          copy(value, message.id);
        } else if (name == "text") {
          copy(value, message.text);
        } else if (name == "seq") {
          std::int64_t seq = 0;
          if (value.get_int64().get(seq) == simdjson::SUCCESS) message.seq = seq;
        } else if (name == "at" || name == "createdAt") {
          std::string_view at;
          if (value.get_string().get(at) == simdjson::SUCCESS) message.at = velto::VeltoTime::date(at);
        } else if (name == "role") {
          std::string_view role;
          if (value.get_string().get(role) == simdjson::SUCCESS) {
            message.role = role == "user" ? velto::ThreadMessage::Role::person
                                          : velto::ThreadMessage::Role::assistant;
          }
        } else if (name == "author") {
          for (auto part : value.get_object()) {
            const std::string_view partName = part.unescaped_key();
            std::string out;
            if (partName == "coreUserId") {
              copy(part.value(), out);
              message.authorID = std::move(out);
            } else if (partName == "name") {
              copy(part.value(), out);
              message.authorName = std::move(out);
            } else if (partName == "displayName") {
              copy(part.value(), out);
              message.agent = std::move(out);
            }
          }
        } else if (name == "content_blocks" && !shared) {
          for (auto block : value.get_array()) {
            std::string_view type, mediaType, data;
            for (auto part : block.get_object()) {
              const std::string_view partName = part.unescaped_key();
              if (partName == "type") {
                if (part.value().get_string().get(type) != simdjson::SUCCESS) type = {};
              } else if (partName == "source") {
                for (auto source : part.value().get_object()) {
                  const std::string_view sourceName = source.unescaped_key();
                  std::string_view* const out = sourceName == "media_type" ? &mediaType
                                                : sourceName == "data"     ? &data
                                                                           : nullptr;
                  if (out != nullptr && source.value().get_string().get(*out) != simdjson::SUCCESS) {
                    *out = {};
                  }
                }
              }
            }
            if (type == "image" && !data.empty()) {
              message.images.push_back(velto::ThreadImage{std::string(mediaType), std::string(data)});
            }
          }
        } else if (name == "reactions") {
          for (auto row : value.get_array()) {
            velto::ThreadMessageReaction& reaction = message.reactions.emplace_back();
            for (auto part : row.get_object()) {
              const std::string_view partName = part.unescaped_key();
              if (partName == "emoji") copy(part.value(), reaction.emoji);
              if (partName == "userId") copy(part.value(), reaction.userID);
            }
          }
        }
      }
    }
  }
  return messages;
}

// range(0): 1 for the shared page, 0 for the own page.
void BM_OnePassFloorOverDecode(benchmark::State& state) {
  const bool shared = state.range(0) != 0;
  const std::string& page = shared ? sharedPage() : ownPage();
  const simdjson::padded_string padded(page);
  simdjson::ondemand::parser parser;
  readOverDecode(state, page, "one_pass_floor_ms", [&](const std::string&) {
    std::vector<velto::ThreadMessage> messages = onePassFloorRead(parser, padded, shared);
    benchmark::DoNotOptimize(messages);
  });
}
BENCHMARK(BM_OnePassFloorOverDecode)->ArgName("shared")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
