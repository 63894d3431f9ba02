// Event streams of the Core route client against the loopback fake Core server:
// - events read through CoreClient::events beside a raw read of the same stream from the
//   same server over the same transport, the two taking turns in one loop so load on the
//   machine hits both alike; "ratio" is the raw read's time over the events' (the goal: at
//   least 0.8), with the events seen in place (nextView) or as owned values (next);
// - the same bytes decoded in memory, by the decoder a stream reads with and by the line
//   reader feeding the parser one line at a time: the cost of decoding alone.
// The memory figures of file transfers are in core_transfer_memory_bench.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/per_iteration.h"
#include "client/core/access_token_provider.h"
#include "client/core/core_client.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "tests/support/fake_core_server.h"

namespace velto {
namespace {

constexpr const char* kEventsPath = "/api/conversations/c1/events";
constexpr int kEventCount = 200'000;

class FixedTokens final : public AccessTokenProvider {
 public:
  std::string accessToken() override { return "t1"; }
  std::string renewAccessToken(const std::string&) override { return "t1"; }
};

// The body of the benchmark stream: kEventCount events of about 110 bytes.
std::string eventBody() {
  std::string body;
  for (int i = 0; i < kEventCount; ++i) {
    body += "id: " + std::to_string(i) + "\nevent: change\ndata: {\"seq\":" + std::to_string(i) +
            ",\"text\":\"a message that changed in the conversation\"}\n\n";
  }
  return body;
}

// The stream every events benchmark reads: kEventCount events in pieces of about 64 KiB.
FakeCoreServer& eventServer() {
  static FakeCoreServer* server = [] {
    auto* made = new FakeCoreServer();
    const std::string body = eventBody();
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < body.size(); i += 65'536) pieces.push_back(body.substr(i, 65'536));
    made->on("GET", kEventsPath, Reply::events(std::move(pieces), std::chrono::milliseconds(0)));
    return made;
  }();
  return *server;
}

CoreClient eventClient() {
  return CoreClient(VeltoServer::fromOrigin(eventServer().origin()), std::make_shared<FixedTokens>(),
                    VeltoHTTP(VeltoHTTP::Options{}));
}

// Reads the stream through CoreClient::events; the count of events.
int readEvents(const CoreClient& client, bool owned) {
  auto stream = client.events({.path = kEventsPath});
  int count = 0;
  if (owned) {
    while (auto event = stream.next()) {
      benchmark::DoNotOptimize(event->data.data());
      ++count;
    }
  } else {
    while (auto event = stream.nextView()) {
      benchmark::DoNotOptimize(event->data.data());
      ++count;
    }
  }
  return count;
}

// Reads the same stream raw: the transport hands over the body and nothing looks at it.
// Whether it arrived whole.
bool readRaw(const CoreClient& client, const HTTPRequest& request) {
  std::uint64_t bytes = 0;
  HTTPExchange exchange;
  exchange.request = &request;
  exchange.onHead = [](const HTTPResponseHead&) { return ReceiveStep::proceed; };
  exchange.onBody = [&](std::string_view piece) {
    bytes += piece.size();
    return ReceiveStep::proceed;
  };
  const HTTPTransferResult result = client.http.session()->perform(exchange);
  return result.end == HTTPTransferResult::End::completed && bytes > 0;
}

// Keeps every core of the machine busy while it lives: one spinning thread per core, so a
// pair measured meanwhile runs on a machine with no core to spare.
class BusyMachine {
 public:
  BusyMachine() {
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
      spinners_.emplace_back([this] {
        std::uint64_t turns = 0;
        while (!done_.load(std::memory_order_relaxed)) benchmark::DoNotOptimize(++turns);
      });
    }
  }
  ~BusyMachine() {
    done_ = true;
    for (std::thread& spinner : spinners_) spinner.join();
  }
  BusyMachine(const BusyMachine&) = delete;
  BusyMachine& operator=(const BusyMachine&) = delete;

 private:
  std::atomic<bool> done_{false};
  std::vector<std::thread> spinners_;
};

// Both reads in turn, one each per iteration, taking turns going first. range(0): 0 sees
// the events in place, 1 takes owned values; range(1): 1 runs the pair with every core
// kept busy (BusyMachine).
void BM_EventsOverRawRead(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const bool owned = state.range(0) != 0;
  const CoreClient client = eventClient();
  HTTPRequest request = VeltoHTTP::request(client.server.url(kEventsPath), "GET", 120);
  request.setHeader("Accept", "text/event-stream");
  if (readEvents(client, owned) != kEventCount || !readRaw(client, request)) {
    state.SkipWithError("the stream did not arrive");
    return;
  }
  std::optional<BusyMachine> busy;
  if (state.range(1) != 0) busy.emplace();
  Clock::duration rawTime{}, eventsTime{};
  const auto timeRaw = [&] {
    const auto start = Clock::now();
    if (!readRaw(client, request)) state.SkipWithError("raw read failed");
    rawTime += Clock::now() - start;
  };
  const auto timeEvents = [&] {
    const auto start = Clock::now();
    if (readEvents(client, owned) != kEventCount) state.SkipWithError("events were lost");
    eventsTime += Clock::now() - start;
  };
  bool rawFirst = true;
  for (auto _ : state) {
    if (rawFirst) {
      timeRaw();
      timeEvents();
    } else {
      timeEvents();
      timeRaw();
    }
    rawFirst = !rawFirst;
  }
  const double rawMs = bench::perIteration<std::milli>(state, rawTime);
  const double eventsMs = bench::perIteration<std::milli>(state, eventsTime);
  state.counters["raw_ms"] = rawMs;
  state.counters["events_ms"] = eventsMs;
  state.counters["ratio"] = rawMs / eventsMs;
  state.counters["events_per_s"] = static_cast<double>(kEventCount) / (eventsMs / 1000.0);
}
BENCHMARK(BM_EventsOverRawRead)
    ->ArgNames({"owned", "busy_machine"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same bytes decoded in memory, in 16 KiB pieces as libcurl hands them over, on one
// thread: the decoder a stream reads with.
void BM_EventsDecodedInMemory(benchmark::State& state) {
  const std::string body = eventBody();
  struct Watch final : ServerSentEventDecoder::Watch {
    void connected() override {}
    bool dispatching(std::string_view) override { return true; }
  } watch;
  for (auto _ : state) {
    ServerSentEventDecoder decoder;
    ServerSentEventBatch batch;
    int count = 0;
    for (std::size_t i = 0; i < body.size(); i += 16'384) {
      (void)decoder.decode(std::string_view(body).substr(i, 16'384), batch, watch);
      for (std::size_t e = 0; e < batch.size(); ++e) benchmark::DoNotOptimize(batch[e].data.data());
      count += static_cast<int>(batch.size());
    }
    if (count != kEventCount) state.SkipWithError("events were lost");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kEventCount) * state.iterations());
}
BENCHMARK(BM_EventsDecodedInMemory)->Unit(benchmark::kMillisecond);

// The same, through the line reader and the parser a line at a time, each event owned.
void BM_EventsParsedLineByLine(benchmark::State& state) {
  const std::string body = eventBody();
  for (auto _ : state) {
    ServerSentEventLines lines;
    ServerSentEventParser parser;
    int count = 0;
    for (std::size_t i = 0; i < body.size(); i += 16'384) {
      (void)lines.append(std::string_view(body).substr(i, 16'384), [&](std::string_view line) {
        if (auto event = parser.feedLine(line)) {
          benchmark::DoNotOptimize(event->data.data());
          ++count;
        }
        return true;
      });
    }
    if (count != kEventCount) state.SkipWithError("events were lost");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kEventCount) * state.iterations());
}
BENCHMARK(BM_EventsParsedLineByLine)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto
