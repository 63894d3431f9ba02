// Peak resident memory while the Core route client uploads and downloads: its own transfers
// at their 25 MiB bound, and 1 GiB streamed through the same transport with the same
// file-reading upload and a download that keeps nothing (the goal: under 32 MiB above the
// baseline); and while an event stream of 64 MiB is read by a consumer slower than its
// reader (the reader is held back, so the peak stays near the backlog bound).
//
// Each benchmark runs in a process of its own (run without --benchmark_filter, the program
// starts itself once per benchmark), so nothing an earlier benchmark left behind counts.
// The transfer server runs in a child process made before any thread starts, so the bodies
// it receives and records never count toward the measured process. Peak memory is the
// kernel's high-water mark (VmHWM), reset before each transfer through /proc/self/clear_refs;
// the baseline is the resident memory just before.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/resident_memory.h"
#include "client/core/access_token_provider.h"
#include "client/core/core_client.h"
#include "client/core/curl_transport.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "tests/support/fake_core_server.h"

namespace velto {
namespace {

constexpr const char* kBytesPath = "/api/conversations/c1/files/f1/bytes";
constexpr const char* kEventsPath = "/api/conversations/c1/events";
constexpr std::uint64_t kEventStreamBytes = 64ULL << 20;
constexpr std::uint64_t kGiB = 1ULL << 30;

class FixedTokens final : public AccessTokenProvider {
 public:
  std::string accessToken() override { return "t1"; }
  std::string renewAccessToken(const std::string&) override { return "t1"; }
};

// The port of the transfer server in the child process (0 before it is started).
int transferServerPort = 0;
pid_t transferServerPID = 0;

// Starts the transfer server in a child process; call before any thread exists.
void startTransferServer() {
  int ports[2];
  if (::pipe(ports) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::close(ports[0]);
    FakeCoreServer server;
    server.on("PUT", kBytesPath, Reply::json("{}"));
    server.on("GET", kBytesPath, Reply::generated(CoreClient::fileTransferBound));
    server.on("GET", "/api/big", Reply::generated(kGiB));
    // Made when asked for, so only the process that reads it holds the body.
    server.on("GET", kEventsPath, [](const RecordedRequest&) {
      std::string piece;
      while (piece.size() < 65'536) piece += "data: " + std::string(1'000, 'e') + "\n\n";
      return Reply::events(std::vector<std::string>(kEventStreamBytes / piece.size(), piece),
                           std::chrono::milliseconds(0));
    });
    server.on("POST", "/api/clear", [&server](const RecordedRequest&) {
      server.clearRequests();
      return Reply::json("{}");
    });
    const int port = server.port();
    (void)!::write(ports[1], &port, sizeof port);
    ::close(ports[1]);
    // Serves until the parent ends it, or is gone.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    for (;;) ::pause();
  }
  ::close(ports[1]);
  if (::read(ports[0], &transferServerPort, sizeof transferServerPort) != sizeof transferServerPort) {
    throw std::runtime_error("the transfer server did not start");
  }
  ::close(ports[0]);
  transferServerPID = pid;
}

void stopTransferServer() {
  if (transferServerPID <= 0) return;
  ::kill(transferServerPID, SIGTERM);
  ::waitpid(transferServerPID, nullptr, 0);
}

using bench::resetPeakMemory;
using bench::statusMiB;

CoreClient transferClient() {
  return CoreClient(VeltoServer::fromOrigin("http://127.0.0.1:" + std::to_string(transferServerPort)),
                    std::make_shared<FixedTokens>(), VeltoHTTP(VeltoHTTP::Options{}));
}

void forgetUploads(const CoreClient& client) {
  JSONValue::Object none;
  (void)client.post<JSONValue>("/api/clear", JSONValue(none));
}

// A sparse file of `size` bytes in a folder of its own.
class SparseFile {
 public:
  explicit SparseFile(std::uint64_t size) {
    char pattern[] = "/tmp/velto-core-bench-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    path_ = folder_ / "original.bin";
    { std::ofstream(path_, std::ios::binary); }
    std::filesystem::resize_file(path_, size);
  }
  ~SparseFile() { std::filesystem::remove_all(folder_); }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

void reportPeak(benchmark::State& state, double baseline, double peak, std::uint64_t bytes) {
  state.counters["baseline_rss_MiB"] = baseline;
  state.counters["peak_rss_MiB"] = peak;
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

// --- Transfers and memory ----------------------------------------------------------------

// CoreClient::uploadFile of the largest original it takes (25 MiB).
void BM_UploadFileAtItsBound(benchmark::State& state) {
  const CoreClient client = transferClient();
  const SparseFile file(CoreClient::fileTransferBound);
  const double baseline = statusMiB("VmRSS");
  resetPeakMemory();
  for (auto _ : state) {
    client.uploadFile(kBytesPath, file.path(), CoreClient::fileTransferBound);
    state.PauseTiming();
    forgetUploads(client);
    state.ResumeTiming();
  }
  reportPeak(state, baseline, statusMiB("VmHWM"), CoreClient::fileTransferBound);
}
BENCHMARK(BM_UploadFileAtItsBound)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// CoreClient::fileBytes of the largest download it takes (25 MiB, which it returns whole).
void BM_FileBytesAtItsBound(benchmark::State& state) {
  const CoreClient client = transferClient();
  const double baseline = statusMiB("VmRSS");
  resetPeakMemory();
  for (auto _ : state) benchmark::DoNotOptimize(client.fileBytes(kBytesPath).size());
  reportPeak(state, baseline, statusMiB("VmHWM"), CoreClient::fileTransferBound);
}
BENCHMARK(BM_FileBytesAtItsBound)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// CoreClient::streamedDownload of the same 25 MiB, each piece let go (as a download into a
// file does): the peak stays near the baseline instead of growing by the file.
void BM_StreamedDownloadAtItsBound(benchmark::State& state) {
  const CoreClient client = transferClient();
  const double baseline = statusMiB("VmRSS");
  resetPeakMemory();
  for (auto _ : state) {
    std::uint64_t bytes = 0;
    client.streamedDownload(kBytesPath, {}, CoreClient::fileTransferBound,
                            [&bytes](std::string_view piece) { bytes += piece.size(); });
    benchmark::DoNotOptimize(bytes);
  }
  reportPeak(state, baseline, statusMiB("VmHWM"), CoreClient::fileTransferBound);
}
BENCHMARK(BM_StreamedDownloadAtItsBound)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// 1 GiB uploaded from a file through the transport, read the way uploadFile reads it.
void BM_Upload1GiBStreamedFromFile(benchmark::State& state) {
  const CoreClient client = transferClient();
  const SparseFile file(kGiB);
  const HTTPRequest request = [&] {
    HTTPRequest r = VeltoHTTP::request(client.server.url(kBytesPath), "PUT", 120);
    r.setHeader("Content-Type", "application/octet-stream");
    r.setHeader("Content-Length", std::to_string(kGiB));
    return r;
  }();
  const double baseline = statusMiB("VmRSS");
  resetPeakMemory();
  for (auto _ : state) {
    const int fd = ::open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
    HTTPExchange exchange;
    exchange.request = &request;
    exchange.uploadSize = kGiB;
    exchange.upload = [fd](std::span<char> buffer) -> std::size_t {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      return got > 0 ? static_cast<std::size_t>(got) : 0;
    };
    const HTTPTransferResult result = client.http.session()->perform(exchange);
    ::close(fd);
    if (result.end != HTTPTransferResult::End::completed || result.head->status != 200) {
      state.SkipWithError("upload failed");
    }
    state.PauseTiming();
    forgetUploads(client);
    state.ResumeTiming();
  }
  reportPeak(state, baseline, statusMiB("VmHWM"), kGiB);
}
BENCHMARK(BM_Upload1GiBStreamedFromFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// 1 GiB downloaded through the transport, each piece looked at and let go.
void BM_Download1GiBStreamed(benchmark::State& state) {
  const CoreClient client = transferClient();
  const HTTPRequest request = VeltoHTTP::request(client.server.url("/api/big"), "GET", 120);
  const double baseline = statusMiB("VmRSS");
  resetPeakMemory();
  for (auto _ : state) {
    std::uint64_t bytes = 0;
    HTTPExchange exchange;
    exchange.request = &request;
    exchange.onBody = [&](std::string_view piece) {
      bytes += piece.size();
      return ReceiveStep::proceed;
    };
    const HTTPTransferResult result = client.http.session()->perform(exchange);
    if (result.end != HTTPTransferResult::End::completed || bytes != kGiB) {
      state.SkipWithError("download failed");
    }
  }
  reportPeak(state, baseline, statusMiB("VmHWM"), kGiB);
}
BENCHMARK(BM_Download1GiBStreamed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// An event stream of 64 MiB read by a consumer that looks at every byte of each event
// several times, slower than the reader decodes them.
void BM_EventsWithASlowConsumer(benchmark::State& state) {
  const CoreClient client = transferClient();
  const double baseline = statusMiB("VmRSS");
  resetPeakMemory();
  for (auto _ : state) {
    auto stream = client.events({.path = kEventsPath});
    std::uint64_t bytes = 0;
    std::uint64_t sum = 0;
    while (const auto event = stream.nextView()) {
      for (int pass = 0; pass < 8; ++pass) {
        for (const char c : event->data) sum = sum * 31 + static_cast<unsigned char>(c);
      }
      bytes += event->data.size() + 8;
    }
    benchmark::DoNotOptimize(sum);
    if (bytes < kEventStreamBytes / 2) state.SkipWithError("the stream did not arrive");
  }
  reportPeak(state, baseline, statusMiB("VmHWM"), kEventStreamBytes);
}
BENCHMARK(BM_EventsWithASlowConsumer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace velto

namespace {

// The benchmarks of this program, each of which runs in a fresh process.
const char* const kBenchmarks[] = {
    "BM_UploadFileAtItsBound",
    "BM_FileBytesAtItsBound",
    "BM_Upload1GiBStreamedFromFile",
    "BM_Download1GiBStreamed",
    "BM_EventsWithASlowConsumer",
};

bool hasFilter(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).starts_with("--benchmark_filter")) return true;
  }
  return false;
}

// Runs this program once per benchmark, with the other arguments and that benchmark's
// filter. Returns the first failing status, or 0.
int runEachInAProcessOfItsOwn(int argc, char** argv) {
  int status = 0;
  for (const char* name : kBenchmarks) {
    std::vector<std::string> arguments(argv, argv + argc);
    arguments.push_back(std::string("--benchmark_filter=^") + name + "(/|$)");
    std::vector<char*> raw;
    for (std::string& argument : arguments) raw.push_back(argument.data());
    raw.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return 1;
    if (child == 0) {
      ::execv("/proc/self/exe", raw.data());
      std::_Exit(127);
    }
    int childStatus = 0;
    ::waitpid(child, &childStatus, 0);
    if (status == 0 && !(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0)) status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (!hasFilter(argc, argv)) return runEachInAProcessOfItsOwn(argc, argv);
  velto::startTransferServer();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  velto::stopTransferServer();
  return 0;
}
