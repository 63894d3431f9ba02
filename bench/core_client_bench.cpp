// Event streams of the Core route client:
// - events read through CoreClient::events beside a bare libcurl read of the same stream
//   from the same server, the peer a user would write without the library: one easy handle
//   kept across reads, its write callback finding the events with a memchr for each line
//   end. The two take turns in one loop so load on the machine hits both alike; "ratio" is
//   the bare read's time over the events' (the goals: at least 0.9 with the events seen in
//   place, nextView, and 0.8 as owned values, next, whether each is a new value or goes
//   into one the reader keeps). Two servers send the stream: the
//   loopback fake Core server, in chunks it copies out for each request, and a server that
//   writes one prepared answer with its Content-Length from a thread of its own, which the
//   bare read outpaces no more than the kernel lets it, so its ratio is that of a reader
//   bound by its own CPU. "bare_cpu_ms" and "events_cpu_ms" are the CPU time of the reading
//   thread: a bare read whose wall time is far above its CPU time waited on the server;
// - the same bytes decoded in memory, by the decoder a stream reads with and by the line
//   reader feeding the parser one line at a time: the cost of decoding alone, beside the
//   bare read's own line search over the same pieces.
// The memory figures of file transfers are in core_transfer_memory_bench.cpp.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/per_iteration.h"
#include "bench/prepared_answer_server.h"
#include "client/core/access_token_provider.h"
#include "client/core/core_client.h"
#include "client/core/curl_transport.h"
#include "client/core/event_stream.h"
#include "client/core/http_transport.h"
#include "client/core/server_sent_event.h"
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

// The body of the benchmark stream: kEventCount events of about 110 bytes, their texts in
// ASCII or, with `mixed`, in French and Japanese (about half the text's bytes outside ASCII),
// and their data in one line or, with `twoLines`, in two.
std::string eventBody(bool mixed = false, bool twoLines = false) {
  const std::string text = mixed ? "un message a changé — 会話のメッセージが変わりました"
                                 : "a message that changed in the conversation";
  const std::string between = twoLines ? ",\ndata: " : ",";
  std::string body;
  for (int i = 0; i < kEventCount; ++i) {
    body += "id: " + std::to_string(i) + "\nevent: change\ndata: {\"seq\":" + std::to_string(i) +
            between + "\"text\":\"" + text + "\"}\n\n";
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

// The same stream as one prepared answer with its Content-Length.
const bench::PreparedAnswerServer& preparedEventServer() {
  static const auto* server = new bench::PreparedAnswerServer("text/event-stream", eventBody());
  return *server;
}

CoreClient eventClient(const std::string& origin) {
  return CoreClient(VeltoServer::fromOrigin(origin), std::make_shared<FixedTokens>(),
                    VeltoHTTP(VeltoHTTP::Options{}));
}

// How the events benchmarks take each event: seen in place (nextView), as a new owned value
// (next()), or into one owned value the reader keeps (next(ServerSentEvent&)).
enum class Taking { view = 0, value = 1, keptValue = 2 };

// Reads the stream through CoreClient::events; the count of events.
int readEvents(const CoreClient& client, Taking taking) {
  auto stream = client.events({.path = kEventsPath});
  int count = 0;
  if (taking == Taking::value) {
    while (auto event = stream.next()) {
      benchmark::DoNotOptimize(event->data.data());
      ++count;
    }
  } else if (taking == Taking::keptValue) {
    ServerSentEvent event(std::nullopt, "message", {});
    while (stream.next(event)) {
      benchmark::DoNotOptimize(event.data.data());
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

// The same stream read with a bare libcurl easy handle, made once so its connection is kept
// alive across reads as the stream's is. Its write callback counts the events as a reader of
// its own would: a memchr for each line feed, an empty line ending an event whose field
// lines came before it.
class BareStreamRead {
 public:
  explicit BareStreamRead(const std::string& url) : curl_(curl_easy_init()), url_(url) {
    if (curl_ == nullptr) throw std::runtime_error("curl_easy_init failed");
    for (const char* header : {"Accept: text/event-stream", "Authorization: Bearer t1"}) {
      headers_ = curl_slist_append(headers_, header);
    }
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &BareStreamRead::receive);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  }
  ~BareStreamRead() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
  }
  BareStreamRead(const BareStreamRead&) = delete;
  BareStreamRead& operator=(const BareStreamRead&) = delete;

  // Reads the whole stream once; the count of events, or -1 when the read failed.
  int once() {
    reset();
    if (curl_easy_perform(curl_) != CURLE_OK) return -1;
    return events_;
  }

  // Starts counting again, as each read does.
  void reset() {
    events_ = 0;
    lineHasBytes_ = false;
    eventHasFields_ = false;
  }
  // The events counted since.
  [[nodiscard]] int events() const { return events_; }

  // The write callback.
  static size_t receive(char* data, size_t size, size_t count, void* self) {
    auto& read = *static_cast<BareStreamRead*>(self);
    const size_t length = size * count;
    const char* at = data;
    const char* const end = data + length;
    while (at < end) {
      const auto* feed = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (feed == nullptr) {
        read.lineHasBytes_ = true;
        break;
      }
      const bool empty = !read.lineHasBytes_ && (feed == at || (feed == at + 1 && *at == '\r'));
      if (empty) {
        if (read.eventHasFields_) ++read.events_;
        read.eventHasFields_ = false;
      } else {
        read.eventHasFields_ = true;
      }
      read.lineHasBytes_ = false;
      at = feed + 1;
    }
    return length;
  }

 private:
  CURL* curl_;
  curl_slist* headers_ = nullptr;
  std::string url_;
  int events_ = 0;
  bool lineHasBytes_ = false;
  bool eventHasFields_ = false;
};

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

// The CPU time the calling thread has used.
std::chrono::nanoseconds threadCPUTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Both reads of the stream at `origin` in turn, one each per iteration, taking turns going
// first. range(0): how each event is taken (Taking: 0 in place, 1 a new owned value, 2 into
// a kept owned value); range(1): 1 runs the pair with every core kept busy (BusyMachine).
void eventsOverBareRead(benchmark::State& state, const std::string& origin) {
  using Clock = std::chrono::steady_clock;
  const auto taking = static_cast<Taking>(state.range(0));
  const CoreClient client = eventClient(origin);
  BareStreamRead bare(client.server.url(kEventsPath));
  if (readEvents(client, taking) != kEventCount || bare.once() != kEventCount) {
    state.SkipWithError("the stream did not arrive");
    return;
  }
  std::optional<BusyMachine> busy;
  if (state.range(1) != 0) busy.emplace();
  Clock::duration bareTime{}, eventsTime{};
  std::chrono::nanoseconds bareCPU{}, eventsCPU{};
  const auto timeBare = [&] {
    const auto cpu = threadCPUTime();
    const auto start = Clock::now();
    if (bare.once() != kEventCount) state.SkipWithError("the bare read lost events");
    bareTime += Clock::now() - start;
    bareCPU += threadCPUTime() - cpu;
  };
  const auto timeEvents = [&] {
    const auto cpu = threadCPUTime();
    const auto start = Clock::now();
    if (readEvents(client, taking) != kEventCount) state.SkipWithError("events were lost");
    eventsTime += Clock::now() - start;
    eventsCPU += threadCPUTime() - cpu;
  };
  bench::inTurns(state, timeBare, timeEvents);
  const double bareMs = bench::perIteration<std::milli>(state, bareTime);
  const double eventsMs = bench::perIteration<std::milli>(state, eventsTime);
  state.counters["bare_ms"] = bareMs;
  state.counters["events_ms"] = eventsMs;
  state.counters["bare_cpu_ms"] = bench::perIteration<std::milli>(state, bareCPU);
  state.counters["events_cpu_ms"] = bench::perIteration<std::milli>(state, eventsCPU);
  state.counters["ratio"] = bareMs / eventsMs;
  state.counters["events_per_s"] = static_cast<double>(kEventCount) / (eventsMs / 1000.0);
  state.counters["bare_events_per_s"] = static_cast<double>(kEventCount) / (bareMs / 1000.0);
}

// The stream from the fake Core server, sent chunked.
void BM_EventsOverBareRead(benchmark::State& state) {
  eventsOverBareRead(state, eventServer().origin());
}
BENCHMARK(BM_EventsOverBareRead)
    ->ArgNames({"owned", "busy_machine"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The stream as one prepared answer, which keeps the bare read bound by its own CPU.
void BM_EventsOverCPUBoundRead(benchmark::State& state) {
  eventsOverBareRead(state, preparedEventServer().origin());
}
BENCHMARK(BM_EventsOverCPUBoundRead)
    ->ArgNames({"owned", "busy_machine"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same bytes decoded in memory, in 16 KiB pieces as libcurl hands them over, on one
// thread: the decoder a stream reads with. range(0): how each event is taken, as in the
// stream benchmarks (Taking: 0 in place, 1 a new owned value, 2 into a kept owned value);
// range(1): 1 for texts outside ASCII (eventBody's `mixed`), whose lines are checked as UTF-8;
// range(2): the data lines of each event, 1 or 2.
void BM_EventsDecodedInMemory(benchmark::State& state) {
  const auto taking = static_cast<Taking>(state.range(0));
  const std::string body = eventBody(state.range(1) != 0, state.range(2) == 2);
  struct Watch final : ServerSentEventDecoder::Watch {
    void connected() override {}
    bool dispatching(std::string_view) override { return true; }
  } watch;
  ServerSentEvent kept(std::nullopt, "message", {});
  for (auto _ : state) {
    ServerSentEventDecoder decoder{"auth", "ready"};
    ServerSentEventBatch batch;
    int count = 0;
    for (std::size_t i = 0; i < body.size(); i += 16'384) {
      (void)decoder.decode(std::string_view(body).substr(i, 16'384), batch, watch);
      for (std::size_t e = 0; e < batch.size(); ++e) {
        if (taking == Taking::value) {
          const std::optional<ServerSentEvent> event(std::in_place, batch[e]);
          benchmark::DoNotOptimize(event->data.data());
        } else if (taking == Taking::keptValue) {
          kept.assign(batch[e]);
          benchmark::DoNotOptimize(kept.data.data());
        } else {
          benchmark::DoNotOptimize(batch[e].data.data());
        }
      }
      count += static_cast<int>(batch.size());
    }
    if (count != kEventCount) state.SkipWithError("events were lost");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kEventCount) * state.iterations());
}
BENCHMARK(BM_EventsDecodedInMemory)
    ->ArgNames({"owned", "mixed", "data_lines"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

// The same bytes in the same pieces through the bare read's write callback, which only finds
// the events' lines: what the decoder's work compares with.
void BM_EventsFoundByTheBareReadInMemory(benchmark::State& state) {
  const std::string body = eventBody();
  BareStreamRead bare("http://127.0.0.1:9/");
  for (auto _ : state) {
    bare.reset();
    for (std::size_t i = 0; i < body.size(); i += 16'384) {
      const std::string_view piece = std::string_view(body).substr(i, 16'384);
      (void)BareStreamRead::receive(const_cast<char*>(piece.data()), 1, piece.size(), &bare);
    }
    if (bare.events() != kEventCount) state.SkipWithError("events were lost");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kEventCount) * state.iterations());
}
BENCHMARK(BM_EventsFoundByTheBareReadInMemory)->Unit(benchmark::kMillisecond);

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
