// One tool call round trip on loopback (ToolClient::call: checks, input encoding, token,
// stamping, send, decoding) beside a bare libcurl easy-handle loop that sends the same
// request to the same fake Core server, over plain HTTP and HTTPS. Both keep their
// connection alive; the "connections" counter is the number of client ports the server
// saw, so a new TCP or TLS handshake per call would show as one connection per call. The
// same pair over plain HTTP to a server that writes one prepared answer
// (bench/prepared_answer_server.h), which leaves the round trip to the client's own work.
// Also: answers of 1 KB, 100 KB and 1 MB decoded into their record beside the bare loop
// fetching the same bytes, both from a server that writes one prepared answer
// (bench/prepared_answer_server.h) so that neither waits on a server making its answer per
// request, the decoding of the 1 MB answer beside simdjson's DOM parse of it,
// and a 100 MB answer past the answer bound with the peak of heap bytes it takes. And many
// callers: 16 threads sharing one ToolClient beside 16 threads with bare handles of their own.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/rand.h>
#include <simdjson.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/per_iteration.h"
#include "bench/prepared_answer_server.h"
#include "client/core/access_token_provider.h"
#include "client/core/answer_body.h"
#include "client/core/curl_transport.h"
#include "client/core/http_transport.h"
#include "client/core/random_uuid.h"
#include "client/core/tool_calls.h"
#include "client/core/tool_client.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_error.h"
#include "tests/support/fake_core_server.h"

namespace velto {

struct BenchInput {
  int limit = 0;
  std::optional<std::string> cursor;
  std::string kind;
};
VELTO_STORED_FIELDS(BenchInput, limit, cursor, kind)

struct BenchAgent {
  std::string id;
  std::optional<std::string> displayName;
};
VELTO_STORED_FIELDS(BenchAgent, id, displayName)

struct BenchAgents {
  std::vector<BenchAgent> agents;
};
VELTO_STORED_FIELDS(BenchAgents, agents)

struct BenchAgentCard {
  std::string id;
  std::string displayName;
  std::string role;
};
VELTO_STORED_FIELDS(BenchAgentCard, id, displayName, role)

struct BenchAgentCards {
  std::vector<BenchAgentCard> agents;
};
VELTO_STORED_FIELDS(BenchAgentCards, agents)

namespace {

const std::string kPath = "/agent/api/v1/velto_agent_list";
const std::string kAnswer =
    R"({"agents":[{"id":"a1","displayName":"Ada"},{"id":"a2","displayName":"Grace"},{"id":"a3"}]})";
const BenchInput kInput{.limit = 50, .cursor = std::nullopt, .kind = "all"};
const std::string kInstall = "0b6a2c8e-4f1d-4a57-9d3c-2e8f6a1b7c90";

class FixedTokens final : public AccessTokenProvider {
 public:
  std::string accessToken() override { return "bench-token"; }
  std::string renewAccessToken(const std::string&) override { return "bench-token"; }
};

FakeCoreServer& server(bool https) {
  static FakeCoreServer plain;
  static FakeCoreServer secure(FakeCoreServer::Options{.https = true});
  FakeCoreServer& chosen = https ? secure : plain;
  chosen.on("POST", kPath, Reply::json(kAnswer));
  return chosen;
}

// Client ports seen since the last clearRequests(): one per connection.
double connectionsSeen(const FakeCoreServer& core) {
  std::set<int> ports;
  for (const auto& request : core.requests()) ports.insert(request.remotePort);
  return static_cast<double>(ports.size());
}

ToolClient benchClient(const FakeCoreServer& core);

// The calling thread's CPU time so far.
std::chrono::steady_clock::duration threadCPUNow() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

void BM_ToolCall(benchmark::State& state) {
  FakeCoreServer& core = server(state.range(0) != 0);
  const ToolClient tools = benchClient(core);
  static_cast<void>(tools.call<BenchAgents>("velto_agent_list", kInput, 30));  // warm up
  core.clearRequests();
  for (auto _ : state) {
    auto answer = tools.call<BenchAgents>("velto_agent_list", kInput, 30);
    benchmark::DoNotOptimize(answer);
  }
  state.counters["connections"] = connectionsSeen(core);
  core.clearRequests();
}

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// One libcurl easy handle set up once to send the tool call's request as the client sends
// it: same URL, body and headers.
class BareCurl {
 public:
  explicit BareCurl(const FakeCoreServer& core, const std::string& path = kPath)
      : BareCurl(core.url(path), FakeCoreServer::caFile().string()) {}
  // To `url`, trusting the certificates in the file `ca` (for HTTPS).
  BareCurl(std::string url, std::string ca)
      : curl_(curl_easy_init()), url_(std::move(url)), body_(StoredForm::encodeJSON(kInput)),
        ca_(std::move(ca)) {
    if (curl_ == nullptr) throw std::runtime_error("curl_easy_init failed");
    for (const char* header :
         {"Accept: application/json", "Content-Type: application/json",
          "Authorization: Bearer bench-token", "x-velto-client: mac/2.4 (311)",
          "x-velto-install: 0b6a2c8e-4f1d-4a57-9d3c-2e8f6a1b7c90",
          "x-velto-request-id: 5f0c7a8e-2b1d-4c3e-9a7f-1d2e3f4a5b6c", "x-velto-attempt: 1"}) {
      headers_ = curl_slist_append(headers_, header);
    }
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body_.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body_.size()));
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer_);
    curl_easy_setopt(curl_, CURLOPT_CAINFO, ca_.c_str());
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, 30000L);
  }
  ~BareCurl() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
  }
  BareCurl(const BareCurl&) = delete;
  BareCurl& operator=(const BareCurl&) = delete;

  // Sends the request once; whether a 200 came back.
  bool once() {
    answer_.clear();
    const CURLcode code = curl_easy_perform(curl_);
    long status = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    benchmark::DoNotOptimize(answer_);
    return code == CURLE_OK && status == 200;
  }

 private:
  CURL* curl_;
  curl_slist* headers_ = nullptr;
  std::string url_, body_, ca_, answer_;
};

ToolClient benchClient(const std::string& origin) {
  VeltoHTTP::Options options;
  options.extraCAFile = FakeCoreServer::caFile();
  return ToolClient({.server = VeltoServer::fromOrigin(origin),
                     .tokens = std::make_shared<FixedTokens>(),
                     .http = VeltoHTTP(options, ClientIdentity::make("mac", "2.4", "311",
                                                                     std::nullopt, kInstall))});
}

ToolClient benchClient(const FakeCoreServer& core) { return benchClient(core.origin()); }

void BM_BareCurl(benchmark::State& state) {
  FakeCoreServer& core = server(state.range(0) != 0);
  BareCurl bare(core);
  if (!bare.once()) state.SkipWithError("bare request failed");  // warm up
  core.clearRequests();
  for (auto _ : state) {
    if (!bare.once()) state.SkipWithError("bare request failed");
  }
  state.counters["connections"] = connectionsSeen(core);
  core.clearRequests();
}

// The bare loop and `callTool` in turn, one call each per iteration, so load on the machine
// hits both alike, with their figures as counters: "ratio" is the call's mean time over the
// bare loop's, "median_ratio" that of their medians, "cpu_ratio" that of the calling
// thread's CPU time.
template <typename Call>
void callsOverBare(benchmark::State& state, BareCurl& bare, Call&& callTool) {
  using Clock = std::chrono::steady_clock;
  Clock::duration bareTime{}, toolTime{};
  // The calling thread's own CPU time in each call, apart from the time it waits for the
  // server: what the client's work costs of the round trip.
  Clock::duration bareCPU{}, toolCPU{};
  // Every call's own time as well: on a loaded machine a few calls that wait for the CPU
  // move the sums, while the medians hold.
  std::vector<Clock::duration> bareTimes, toolTimes;
  const auto timeBare = [&] {
    const auto cpu = threadCPUNow();
    const auto start = Clock::now();
    if (!bare.once()) state.SkipWithError("bare request failed");
    bareTimes.push_back(Clock::now() - start);
    bareCPU += threadCPUNow() - cpu;
    bareTime += bareTimes.back();
  };
  const auto timeTool = [&] {
    const auto cpu = threadCPUNow();
    const auto start = Clock::now();
    callTool();
    toolTimes.push_back(Clock::now() - start);
    toolCPU += threadCPUNow() - cpu;
    toolTime += toolTimes.back();
  };
  bench::inTurns(state, timeBare, timeTool);
  const double bareUs = bench::perIteration<std::micro>(state, bareTime);
  const double toolUs = bench::perIteration<std::micro>(state, toolTime);
  state.counters["bare_us"] = bareUs;
  state.counters["tool_us"] = toolUs;
  state.counters["ratio"] = toolUs / bareUs;
  if (!bareTimes.empty() && !toolTimes.empty()) {
    const double bareMedian = bench::medianMicros(bareTimes);
    const double toolMedian = bench::medianMicros(toolTimes);
    state.counters["bare_median_us"] = bareMedian;
    state.counters["tool_median_us"] = toolMedian;
    state.counters["median_ratio"] = toolMedian / bareMedian;
  }
  const double bareCPUUs = bench::perIteration<std::micro>(state, bareCPU);
  const double toolCPUUs = bench::perIteration<std::micro>(state, toolCPU);
  state.counters["bare_cpu_us"] = bareCPUUs;
  state.counters["tool_cpu_us"] = toolCPUUs;
  state.counters["cpu_ratio"] = toolCPUUs / bareCPUUs;
}

// The allocations of one run of `call` (libcurl's own, made with malloc, are not counted).
template <typename Call>
double allocationsOf(Call&& call) {
  const bench::AllocationScope scope;
  call();
  return static_cast<double>(scope.allocations());
}

// The tool call beside the bare loop, both to the fake Core server (callsOverBare). With
// range(1) set, the second loop is VeltoHTTP::send of the same request alone, which shows
// how much of the difference is the HTTP sender's and how much the tool client's own; set
// to 2, it is a second bare loop on a connection of its own, which shows the measurement's
// own bias (ideally 1.00).
void BM_ToolCallOverBare(benchmark::State& state) {
  FakeCoreServer& core = server(state.range(0) != 0);
  BareCurl bare(core);
  const ToolClient tools = benchClient(core);
  const bool senderOnly = state.range(1) == 1;
  const bool secondBare = state.range(1) == 2;
  BareCurl other(core);
  VeltoHTTP::Options options;
  options.extraCAFile = FakeCoreServer::caFile();
  const VeltoHTTP sender(options, ClientIdentity::make("mac", "2.4", "311", std::nullopt, kInstall));
  HTTPRequest request = VeltoHTTP::request(core.url(kPath), "POST", 30);
  request.setHeader("Accept", "application/json");
  request.body = StoredForm::encodeJSON(kInput);
  request.setHeader("Content-Type", "application/json");
  request.setHeader("Authorization", "Bearer bench-token");
  const auto callTool = [&] {
    if (secondBare) {
      if (!other.once()) state.SkipWithError("bare request failed");
    } else if (senderOnly) {
      auto answer = sender.send(request, true);
      benchmark::DoNotOptimize(answer);
    } else {
      auto answer = tools.call<BenchAgents>("velto_agent_list", kInput, 30);
      benchmark::DoNotOptimize(answer);
    }
  };
  static_cast<void>(tools.call<BenchAgents>("velto_agent_list", kInput, 30));
  static_cast<void>(sender.send(request, true));
  if (!bare.once() || !other.once()) state.SkipWithError("bare request failed");
  // Of one call of the second loop.
  state.counters["allocations"] = allocationsOf(callTool);
  core.clearRequests();
  callsOverBare(state, bare, callTool);
  state.counters["connections"] = connectionsSeen(core);  // one per loop when kept alive
  core.clearRequests();
}

// A server that answers every request with `body` as JSON, made once for each body and kept
// for the process: what a peer reads from it waits only on the socket.
const bench::PreparedAnswerServer& preparedServer(const std::string& body) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<bench::PreparedAnswerServer>> servers;
  const std::lock_guard hold(lock);
  auto& made = servers[body];
  if (made == nullptr) made = std::make_unique<bench::PreparedAnswerServer>("application/json", body);
  return *made;
}

// The tool call beside the bare loop as BM_ToolCallOverBare runs them, both to the server
// that writes one prepared answer (plain HTTP), so that neither waits on a server making its
// answer per request: the round trip is then mostly the client's own work.
void BM_ToolCallOverBarePrepared(benchmark::State& state) {
  const bench::PreparedAnswerServer& answers = preparedServer(kAnswer);
  BareCurl bare(answers.origin() + kPath, FakeCoreServer::caFile().string());
  const ToolClient tools = benchClient(answers.origin());
  const auto callTool = [&] {
    auto answer = tools.call<BenchAgents>("velto_agent_list", kInput, 30);
    benchmark::DoNotOptimize(answer);
  };
  if (tools.call<BenchAgents>("velto_agent_list", kInput, 30).agents.size() != 3 || !bare.once()) {
    state.SkipWithError("warm-up failed");
  }
  state.counters["allocations"] = allocationsOf(callTool);
  callsOverBare(state, bare, callTool);
}

// An HTTPTransport that answers every exchange at once with the canned answer, without a
// socket: what is left of a call is the tool client's and the sender's own work.
class CannedTransport final : public HTTPTransport {
 public:
  HTTPTransferResult perform(const HTTPExchange& exchange) override {
    HTTPTransferResult result;
    result.end = HTTPTransferResult::End::completed;
    result.head = HTTPResponseHead{.status = 200,
                                   .headers = {{"content-type", "application/json"}},
                                   .contentLength = kAnswer.size(),
                                   .url = exchange.request->url};
    if (exchange.onHead) static_cast<void>(exchange.onHead(*result.head));
    if (exchange.onBody) static_cast<void>(exchange.onBody(kAnswer));
    return result;
  }
};

// The CPU cost of one call above the wire: the whole call, and VeltoHTTP::send alone.
void BM_CallWithoutTheWire(benchmark::State& state) {
  const auto transport = std::make_shared<CannedTransport>();
  const VeltoHTTP sender(transport, ClientIdentity::make("mac", "2.4", "311", std::nullopt, kInstall));
  const ToolClient tools({.server = VeltoServer::fromOrigin("http://127.0.0.1:1"),
                          .tokens = std::make_shared<FixedTokens>(),
                          .http = sender});
  HTTPRequest request = VeltoHTTP::request("http://127.0.0.1:1" + kPath, "POST", 30);
  request.body = StoredForm::encodeJSON(kInput);
  for (auto _ : state) {
    if (state.range(0) != 0) {
      auto answer = sender.send(request, true);
      benchmark::DoNotOptimize(answer);
    } else {
      auto answer = tools.call<BenchAgents>("velto_agent_list", kInput, 30);
      benchmark::DoNotOptimize(answer);
    }
  }
}
BENCHMARK(BM_CallWithoutTheWire)->ArgName("sender_only")->Arg(0)->Arg(1);

// A request id of a send made without a journey: randomUUID(), which draws its random bytes
// a batch at a time, beside one call of OpenSSL's generator for the 16 bytes of one id.
void BM_RequestID(benchmark::State& state) {
  std::array<unsigned char, 16> bytes{};
  for (auto _ : state) {
    if (state.range(0) == 0) {
      std::string id = randomUUID();
      benchmark::DoNotOptimize(id);
    } else {
      if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) state.SkipWithError("no random bytes");
      benchmark::DoNotOptimize(bytes);
    }
  }
}
BENCHMARK(BM_RequestID)->ArgName("one_draw_per_id")->Arg(0)->Arg(1);

// The tool whose answer is a list of agents of about `bytes` bytes, and that answer.
std::string sizedTool(std::int64_t bytes) { return "velto_bench_" + std::to_string(bytes); }

std::string sizedAnswer(std::int64_t bytes) {
  std::string out = R"({"agents":[)";
  for (int i = 0; static_cast<std::int64_t>(out.size()) + 64 < bytes; ++i) {
    if (i > 0) out += ',';
    const std::string n = std::to_string(i);
    out += R"({"id":"agent-)" + n + R"(","displayName":"Ada Lovelace )" + n + R"("})";
  }
  out += "]}";
  return out;
}

// A bare loop's handle to the prepared server, sending what a call of `tool` sends.
BareCurl bareTo(const bench::PreparedAnswerServer& answers, const Tool& tool) {
  return BareCurl(answers.origin() + "/agent/api/v1/" + tool.rawValue,
                  FakeCoreServer::caFile().string());
}

// A tool call whose answer of about range(0) bytes is decoded into its record, beside the
// bare libcurl loop fetching the same bytes, both from the prepared server; one call each
// per iteration, in turn. "ratio" is the call's time over the bare loop's, "cpu_ratio" the
// same of the calling thread's CPU time (tool_cpu_us, bare_cpu_us: medians per call), which
// shows a run where either side waited; "allocations" and "peak_bytes" are those of one call
// (curl's own, made with malloc, are not counted).
void BM_AnswerDecodedOverBare(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::int64_t bytes = state.range(0);
  const bench::PreparedAnswerServer& answers = preparedServer(sizedAnswer(bytes));
  const Tool tool(sizedTool(bytes));
  BareCurl bare = bareTo(answers, tool);
  const ToolClient tools = benchClient(answers.origin());
  if (tools.call<BenchAgents>(tool, kInput, 30).agents.empty() || !bare.once()) {
    state.SkipWithError("warm-up failed");
  }
  std::uint64_t allocations = 0;
  std::int64_t peak = 0;
  {
    const bench::AllocationScope scope;
    auto answer = tools.call<BenchAgents>(tool, kInput, 30);
    allocations = scope.allocations();
    peak = scope.peakBytes();
    benchmark::DoNotOptimize(answer);
  }
  Clock::duration bareTime{}, toolTime{};
  std::vector<Clock::duration> bareCPU, toolCPU;
  const auto timeBare = [&] {
    const auto cpu = threadCPUNow();
    const auto start = Clock::now();
    if (!bare.once()) state.SkipWithError("bare request failed");
    bareTime += Clock::now() - start;
    bareCPU.push_back(threadCPUNow() - cpu);
  };
  const auto timeTool = [&] {
    const auto cpu = threadCPUNow();
    const auto start = Clock::now();
    {
      auto answer = tools.call<BenchAgents>(tool, kInput, 30);
      benchmark::DoNotOptimize(answer);
    }
    toolTime += Clock::now() - start;
    toolCPU.push_back(threadCPUNow() - cpu);
  };
  bench::inTurns(state, timeBare, timeTool);
  const double bareUs = bench::perIteration<std::micro>(state, bareTime);
  const double toolUs = bench::perIteration<std::micro>(state, toolTime);
  state.counters["bare_us"] = bareUs;
  state.counters["tool_us"] = toolUs;
  state.counters["ratio"] = toolUs / bareUs;
  const double bareCPUUs = bench::medianMicros(bareCPU);
  const double toolCPUUs = bench::medianMicros(toolCPU);
  state.counters["bare_cpu_us"] = bareCPUUs;
  state.counters["tool_cpu_us"] = toolCPUUs;
  state.counters["cpu_ratio"] = bareCPUUs > 0 ? toolCPUUs / bareCPUUs : 0;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_bytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_AnswerDecodedOverBare)
    ->ArgName("bytes")
    ->Args({1024})
    ->Args({100 * 1024})
    ->Args({1024 * 1024})
    ->UseRealTime();

// A list of agents of three text members a card, about `bytes` bytes of it.
std::string cardsAnswer(std::int64_t bytes) {
  std::string out = R"({"agents":[)";
  for (int i = 0; static_cast<std::int64_t>(out.size()) + 128 < bytes; ++i) {
    if (i > 0) out += ',';
    const std::string n = std::to_string(i);
    out += R"({"id":"agent-)" + n + R"(","displayName":"Ada Lovelace )" + n +
           R"(","role":"Reads the morning's mail and files what needs an answer )" + n + R"("})";
  }
  out += "]}";
  return out;
}

// The calling thread's minor page faults so far.
long threadFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// The program break now: where the main heap ends.
std::uintptr_t programBreak() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

// A BareCurl made and run on a thread of its own, so that what it keeps (its answer, curl's
// buffers) lives in another malloc arena than the caller's: the caller's heap then behaves
// as that of a host that makes only its own calls.
class BareOnItsOwnThread {
 public:
  using Clock = std::chrono::steady_clock;
  // One fetch: its wall time and the CPU time of the thread that made it.
  struct Took {
    Clock::duration wall;
    Clock::duration cpu;
  };

  BareOnItsOwnThread(const bench::PreparedAnswerServer& answers, const Tool& tool)
      : thread_([this, &answers, &tool] {
          BareCurl bare = bareTo(answers, tool);
          std::unique_lock hold(lock_);
          for (;;) {
            wake_.wait(hold, [this] { return asked_ || done_; });
            if (done_) return;
            hold.unlock();
            const auto cpu = threadCPUNow();
            const auto start = Clock::now();
            const bool ok = bare.once();
            const Took took{Clock::now() - start, threadCPUNow() - cpu};
            hold.lock();
            asked_ = false;
            answer_ = ok ? std::optional(took) : std::nullopt;
            wake_.notify_all();
          }
        }) {}
  ~BareOnItsOwnThread() {
    {
      std::lock_guard hold(lock_);
      done_ = true;
    }
    wake_.notify_all();
  }
  BareOnItsOwnThread(const BareOnItsOwnThread&) = delete;
  BareOnItsOwnThread& operator=(const BareOnItsOwnThread&) = delete;

  // Sends the request once on the thread and waits for it: what it took there, or none when
  // no 200 came back.
  std::optional<Took> once() {
    std::unique_lock hold(lock_);
    asked_ = true;
    answer_.reset();
    wake_.notify_all();
    wake_.wait(hold, [this] { return !asked_; });
    return answer_;
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  bool asked_ = false;
  bool done_ = false;
  std::optional<Took> answer_;
  std::jthread thread_;
};

// The 1 MB answer of about 8,500 agent cards (three text members each, all decoded) beside
// the bare libcurl loop fetching the same bytes, as a host's program meets it: both from the
// prepared server, so that each is bound by its own work; one call each per iteration, in
// turn, every decoded answer dropped before the next call, and the bare loop on a thread and
// heap of its own (BareOnItsOwnThread). "ratio" and "median_ratio" are the call's time over
// the bare loop's; "tool_cpu_us" and "bare_cpu_us" are the medians of each side's thread CPU
// time per call, and "cpu_ratio" theirs: a wall ratio well above it shows a side that waited.
// Of the tool call alone, measured on the calling thread, which runs the whole transfer:
// "faults_per_call" are minor page faults (getrusage, RUSAGE_THREAD) from the call's start
// until its answer is dropped; "break_moves_per_call" counts how often the program break
// stood elsewhere once the call returned than at its start, or once its answer was dropped
// than when it returned (each is at least one brk call, growing or trimming the main heap; a
// grow and a trim that cancel out within one call are not seen), and "break_kb_per_call" how
// far it moved in all. "drop_median_us" is the median time from the call's return until its
// answer is dropped: the freeing of the record's texts, which the host pays. With range(0)
// set, the call reads only its body's size (ToolClient::callReading) and decodes nothing:
// what the call's transfer costs over the bare loop's.
void BM_LargeAnswerDroppedOverBare(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr std::int64_t kBytes = 1024 * 1024;
  const bench::PreparedAnswerServer& answers = preparedServer(cardsAnswer(kBytes));
  const Tool tool("velto_bench_cards");
  BareOnItsOwnThread bare(answers, tool);
  const ToolClient tools = benchClient(answers.origin());
  const bool fetchOnly = state.range(0) != 0;
  const auto bodySize = [](const AnswerBody& body) { return body.size(); };
  if (tools.call<BenchAgentCards>(tool, kInput, 30).agents.empty() || !bare.once()) {
    state.SkipWithError("warm-up failed");
  }
  std::vector<Clock::duration> bareTimes, toolTimes, dropTimes;
  std::vector<Clock::duration> bareCPU, toolCPU;
  for (auto* times : {&bareTimes, &toolTimes, &dropTimes}) times->reserve(1 << 16);
  for (auto* times : {&bareCPU, &toolCPU}) times->reserve(1 << 16);
  long faults = 0;
  std::int64_t breakMoves = 0;
  std::uintptr_t breakBytes = 0;
  std::size_t agents = 0;
  const auto moved = [&](std::uintptr_t from, std::uintptr_t to) {
    if (from == to) return;
    ++breakMoves;
    breakBytes += from < to ? to - from : from - to;
  };
  const auto timeBare = [&] {
    const std::optional<BareOnItsOwnThread::Took> took = bare.once();
    if (!took) state.SkipWithError("bare request failed");
    bareTimes.push_back(took ? took->wall : Clock::duration{});
    bareCPU.push_back(took ? took->cpu : Clock::duration{});
  };
  const auto timeTool = [&] {
    const long faultsBefore = threadFaults();
    const std::uintptr_t before = programBreak();
    std::uintptr_t returned = 0;
    const auto cpu = threadCPUNow();
    const auto start = Clock::now();
    Clock::time_point dropping;
    if (fetchOnly) {
      const std::size_t bytes = tools.callReading(tool, kInput, 30, bodySize);
      returned = programBreak();
      benchmark::DoNotOptimize(bytes);
      dropping = Clock::now();
    } else {
      auto answer = tools.call<BenchAgentCards>(tool, kInput, 30);
      returned = programBreak();
      agents = answer.agents.size();
      benchmark::DoNotOptimize(answer);
      dropping = Clock::now();
    }
    const auto end = Clock::now();
    toolTimes.push_back(end - start);
    dropTimes.push_back(end - dropping);
    toolCPU.push_back(threadCPUNow() - cpu);
    moved(before, returned);
    moved(returned, programBreak());
    faults += threadFaults() - faultsBefore;
  };
  bench::inTurns(state, timeBare, timeTool);
  const auto sum = [](const std::vector<Clock::duration>& times) {
    return std::accumulate(times.begin(), times.end(), Clock::duration{});
  };
  const double calls = static_cast<double>(state.iterations());
  const double bareUs = bench::perIteration<std::micro>(state, sum(bareTimes));
  const double toolUs = bench::perIteration<std::micro>(state, sum(toolTimes));
  state.counters["bare_us"] = bareUs;
  state.counters["tool_us"] = toolUs;
  state.counters["ratio"] = toolUs / bareUs;
  if (!bareTimes.empty() && !toolTimes.empty()) {
    const double bareMedian = bench::medianMicros(bareTimes);
    const double toolMedian = bench::medianMicros(toolTimes);
    state.counters["bare_median_us"] = bareMedian;
    state.counters["tool_median_us"] = toolMedian;
    state.counters["median_ratio"] = toolMedian / bareMedian;
    const double bareCPUUs = bench::medianMicros(bareCPU);
    const double toolCPUUs = bench::medianMicros(toolCPU);
    state.counters["bare_cpu_us"] = bareCPUUs;
    state.counters["tool_cpu_us"] = toolCPUUs;
    state.counters["cpu_ratio"] = bareCPUUs > 0 ? toolCPUUs / bareCPUUs : 0;
    state.counters["drop_median_us"] = bench::medianMicros(dropTimes);
  }
  state.counters["agents"] = static_cast<double>(agents);
  state.counters["faults_per_call"] = static_cast<double>(faults) / calls;
  state.counters["break_moves_per_call"] = static_cast<double>(breakMoves) / calls;
  state.counters["break_kb_per_call"] = static_cast<double>(breakBytes) / 1024.0 / calls;
}
BENCHMARK(BM_LargeAnswerDroppedOverBare)->ArgName("fetch_only")->Arg(0)->Arg(1)->UseRealTime();

// The decoding step of a 1 MB answer alone: its text decoded into the record as a tool call
// decodes it (range(0) 0: StoredForm::decodeAnswerBody, straight from the body; 1: through a
// parsed JSONValue), beside simdjson's DOM parse of the same bytes (padded once, its parser
// kept warm); one of each per iteration, in turn, each decoded answer dropped. range(1) 0:
// the agents of two members; 1: the agent cards of three texts. "ratio" is the decode's time
// over the DOM parse's; "allocations" are those of one decode. "copy_us" is the time of a copy
// of the decoded answer, made after each decode: the heap's and the copy's share of making the
// record (its list and every text at its size), which any decoder of the text pays as well.
template <typename Answer>
void storedDecodeOverDOM(benchmark::State& state, const std::string& answer) {
  using Clock = std::chrono::steady_clock;
  // The body as VeltoHTTP holds an answer, read where it lies.
  const AnswerBody text(answer);
  const bool throughTree = state.range(0) != 0;
  const auto decode = [&] {
    return throughTree ? StoredForm::decodeAnswer<Answer>(JSONValue::parse(text))
                       : StoredForm::decodeAnswerBody<Answer>(text);
  };
  const simdjson::padded_string padded(answer);
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse");
  std::uint64_t allocations = 0;
  {
    static_cast<void>(decode());
    const bench::AllocationScope scope;
    auto agents = decode();
    allocations = scope.allocations();
    benchmark::DoNotOptimize(agents);
  }
  Clock::duration decodeTime{}, parseTime{}, copyTime{};
  const auto timeDecode = [&] {
    const auto start = Clock::now();
    auto agents = decode();
    benchmark::DoNotOptimize(agents);
    const auto decoded = Clock::now();
    decodeTime += decoded - start;
    auto copy = agents;
    benchmark::DoNotOptimize(copy);
    copyTime += Clock::now() - decoded;
  };
  const auto timeParse = [&] {
    const auto start = Clock::now();
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse");
    benchmark::DoNotOptimize(root);
    parseTime += Clock::now() - start;
  };
  bench::inTurns(state, timeDecode, timeParse);
  const double decodeUs = bench::perIteration<std::micro>(state, decodeTime);
  const double parseUs = bench::perIteration<std::micro>(state, parseTime);
  state.counters["decode_us"] = decodeUs;
  state.counters["simdjson_dom_us"] = parseUs;
  state.counters["copy_us"] = bench::perIteration<std::micro>(state, copyTime);
  state.counters["ratio"] = decodeUs / parseUs;
  state.counters["allocations"] = static_cast<double>(allocations);
}

void BM_StoredDecodeOverDOM(benchmark::State& state) {
  constexpr std::int64_t kBytes = 1024 * 1024;
  if (state.range(1) == 0) {
    storedDecodeOverDOM<BenchAgents>(state, sizedAnswer(kBytes));
  } else {
    storedDecodeOverDOM<BenchAgentCards>(state, cardsAnswer(kBytes));
  }
}
BENCHMARK(BM_StoredDecodeOverDOM)
    ->ArgNames({"through_tree", "cards"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseRealTime();

// A 100 MB answer, sent chunked so no length warns ahead, against the default answer bound
// of 64 MiB: the call fails as unreadable. "peak_bytes" is the most heap the call held at
// once; "peak_over_bound" that over the bound.
void BM_AnswerPastTheBound(benchmark::State& state) {
  FakeCoreServer& core = server(state.range(0) != 0);
  core.on("POST", "/agent/api/v1/velto_bench_huge",
          Reply::generated(100'000'000, "application/json").chunked());
  const ToolClient tools = benchClient(core);
  std::int64_t peak = 0;
  for (auto _ : state) {
    const bench::AllocationScope scope;
    try {
      static_cast<void>(tools.call<JSONValue>("velto_bench_huge", kInput, 30));
      state.SkipWithError("the answer was read");
    } catch (const VeltoError& error) {
      if (error.code != VeltoError::Code::unreadable) state.SkipWithError("another failure");
    }
    peak = std::max(peak, scope.peakBytes());
  }
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["peak_over_bound"] = static_cast<double>(peak) / static_cast<double>(tools.answerBound());
  core.clearRequests();
}
BENCHMARK(BM_AnswerPastTheBound)->ArgName("https")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The loopback round trip is noisy on a shared machine; run with repetitions and compare the
// "min" aggregates of the two loops.
double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_BareCurl)->ArgName("https")->Arg(0)->Arg(1)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_ToolCall)->ArgName("https")->Arg(0)->Arg(1)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_ToolCallOverBare)
    ->ArgNames({"https", "sender_only"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->UseRealTime();
BENCHMARK(BM_ToolCallOverBarePrepared)->UseRealTime();

// Threads that live across a benchmark's iterations, as an application's workers do: run()
// has each of them call its work once, all released together, and waits for them all.
class Workers {
 public:
  explicit Workers(int count) : start_(count + 1), finish_(count + 1) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this, i] {
        for (;;) {
          start_.arrive_and_wait();
          if (done_.load()) return;
          work_(i);
          finish_.arrive_and_wait();
        }
      });
    }
  }
  ~Workers() {
    done_ = true;
    start_.arrive_and_wait();
    for (std::thread& thread : threads_) thread.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Runs `work(worker index)` on every worker at once; the wall time until all are done.
  std::chrono::steady_clock::duration run(std::function<void(int)> work) {
    work_ = std::move(work);
    const auto start = std::chrono::steady_clock::now();
    start_.arrive_and_wait();
    finish_.arrive_and_wait();
    return std::chrono::steady_clock::now() - start;
  }

 private:
  std::barrier<> start_;
  std::barrier<> finish_;
  std::atomic<bool> done_{false};
  std::function<void(int)> work_;
  std::vector<std::thread> threads_;
};

// A second server answering as server() does, for the bare side of the many-callers pair:
// each side keeps kCallers connections alive, and one server serves only so many at once.
FakeCoreServer& bareServer(bool https) {
  static FakeCoreServer plain;
  static FakeCoreServer secure(FakeCoreServer::Options{.https = true});
  FakeCoreServer& chosen = https ? secure : plain;
  chosen.on("POST", kPath, Reply::json(kAnswer));
  return chosen;
}

// Many callers: kCallers threads sharing one ToolClient, kCallsEach small calls each, beside
// the same threads each with a bare libcurl easy handle of its own making the same calls to
// a server of the same kind. The two rounds take turns going first, one each per iteration;
// "ratio" is the bare round's wall time over the shared client's (the goal: at least 0.9).
void BM_ManyCallersOverBare(benchmark::State& state) {
  constexpr int kCallers = 16;
  constexpr int kCallsEach = 200;
  using Clock = std::chrono::steady_clock;
  const bool https = state.range(0) != 0;
  FakeCoreServer& core = server(https);
  FakeCoreServer& bareCore = bareServer(https);
  const ToolClient tools = benchClient(core);
  std::vector<std::unique_ptr<BareCurl>> bare;
  for (int i = 0; i < kCallers; ++i) bare.push_back(std::make_unique<BareCurl>(bareCore));
  Workers workers(kCallers);
  std::atomic<int> failures{0};
  const auto bareRound = [&](int worker) {
    for (int call = 0; call < kCallsEach; ++call) {
      if (!bare[static_cast<std::size_t>(worker)]->once()) ++failures;
    }
  };
  const auto sharedRound = [&](int) {
    for (int call = 0; call < kCallsEach; ++call) {
      try {
        auto answer = tools.call<BenchAgents>("velto_agent_list", kInput, 30);
        benchmark::DoNotOptimize(answer);
      } catch (...) {
        ++failures;
      }
    }
  };
  // Both sides open their connections first.
  (void)workers.run(bareRound);
  (void)workers.run(sharedRound);
  core.clearRequests();
  bareCore.clearRequests();
  Clock::duration bareTime{}, sharedTime{};
  bool bareFirst = true;
  for (auto _ : state) {
    if (bareFirst) {
      bareTime += workers.run(bareRound);
      sharedTime += workers.run(sharedRound);
    } else {
      sharedTime += workers.run(sharedRound);
      bareTime += workers.run(bareRound);
    }
    bareFirst = !bareFirst;
    core.clearRequests();
    bareCore.clearRequests();
  }
  if (failures.load() != 0) state.SkipWithError("calls failed");
  const double bareMs = bench::perIteration<std::milli>(state, bareTime);
  const double sharedMs = bench::perIteration<std::milli>(state, sharedTime);
  state.counters["bare_ms"] = bareMs;
  state.counters["shared_ms"] = sharedMs;
  state.counters["ratio"] = bareMs / sharedMs;
  state.counters["shared_calls_per_s"] = kCallers * kCallsEach / (sharedMs / 1000.0);
}
BENCHMARK(BM_ManyCallersOverBare)->ArgName("https")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto
