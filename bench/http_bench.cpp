// VeltoHTTP::send round trips on loopback with keep-alive, beside a bare libcurl easy-handle
// loop sending the same request to the same server (the practical limit). Both report the
// new connections they opened: a kept-alive run opens exactly one. And the memory a host
// holds in small answers it keeps after large ones it dropped.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <set>
#include <string>
#include <vector>

#include "bench/resident_memory.h"
#include "client/core/answer_body.h"
#include "client/core/curl_transport.h"
#include "client/core/http_transport.h"
#include "client/core/velto_http.h"
#include "tests/support/fake_core_server.h"

namespace velto {
namespace {

constexpr const char* kPath = "/agent/api/v1/velto_ping";
constexpr const char* kBody = R"({"spaceId":"s1"})";

FakeCoreServer& serverFor(bool https) {
  static FakeCoreServer plain;
  static FakeCoreServer secure({.https = true});
  FakeCoreServer& server = https ? secure : plain;
  server.on("POST", kPath, Reply::json(R"({"ok":true,"spaces":[]})"));
  return server;
}

// The distinct client ports the server saw since the last clear: one per connection.
std::size_t connectionsSeen(FakeCoreServer& server) {
  std::set<int> ports;
  for (const RecordedRequest& r : server.requests()) ports.insert(r.remotePort);
  server.clearRequests();
  return ports.size();
}

void sendThroughVeltoHTTP(benchmark::State& state) {
  const bool https = state.range(0) != 0;
  FakeCoreServer& server = serverFor(https);
  const VeltoHTTP http(VeltoHTTP::Options{.extraCAFile = FakeCoreServer::caFile()},
                       ClientIdentity::make("mac", "2.4", "311", std::nullopt,
                                            "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"));
  HTTPRequest request = VeltoHTTP::request(server.url(kPath), "POST", 30);
  request.setHeader("Accept", "application/json");
  request.body = kBody;
  request.setHeader("Content-Type", "application/json");
  request.setHeader("Authorization", "Bearer t0k");
  (void)http.send(request, true);  // opens the connection
  server.clearRequests();
  for (auto _ : state) {
    HTTPAnswer answer = http.send(request, true);
    benchmark::DoNotOptimize(answer);
    if (answer.status != 200) state.SkipWithError("not 200");
  }
  const std::size_t connections = connectionsSeen(server);
  state.counters["connections"] = static_cast<double>(connections);
  if (connections != 1) state.SkipWithError("a new connection during the run");
}

// The transport alone, the request already stamped: what VeltoHTTP adds on top of it.
void performThroughCurlTransport(benchmark::State& state) {
  const bool https = state.range(0) != 0;
  FakeCoreServer& server = serverFor(https);
  CurlTransport transport({.extraCAFile = FakeCoreServer::caFile()});
  HTTPRequest request = VeltoHTTP::request(server.url(kPath), "POST", 30);
  request.setHeader("Accept", "application/json");
  request.body = kBody;
  request.setHeader("Content-Type", "application/json");
  request.setHeader("Authorization", "Bearer t0k");
  VeltoHTTP::stampIdentity(request, ClientIdentity::make("mac", "2.4", "311", std::nullopt,
                                                         "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"));
  request.setHeader("x-velto-request-id", "0e4c1b57-6a0f-4b8e-9c1d-2f3a4b5c6d7e");
  request.setHeader("x-velto-attempt", "1");
  std::string body;
  HTTPExchange exchange;
  exchange.request = &request;
  exchange.onBody = [&body](std::string_view piece) {
    body.append(piece);
    return ReceiveStep::proceed;
  };
  (void)transport.perform(exchange);
  server.clearRequests();
  for (auto _ : state) {
    body.clear();
    const HTTPTransferResult result = transport.perform(exchange);
    if (result.end != HTTPTransferResult::End::completed) state.SkipWithError("transfer failed");
    benchmark::DoNotOptimize(body);
  }
  state.counters["connections"] = static_cast<double>(connectionsSeen(server));
}

size_t collect(char* data, size_t size, size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

void sendThroughBareCurl(benchmark::State& state) {
  const bool https = state.range(0) != 0;
  FakeCoreServer& server = serverFor(https);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* curl = curl_easy_init();
  const std::string url = server.url(kPath);
  const std::string caFile = FakeCoreServer::caFile().string();
  curl_slist* headers = nullptr;
  for (const char* h : {"Accept: application/json", "Content-Type: application/json",
                        "Authorization: Bearer t0k", "x-velto-client: mac/2.4 (311)",
                        "x-velto-install: aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee",
                        "x-velto-request-id: 0e4c1b57-6a0f-4b8e-9c1d-2f3a4b5c6d7e",
                        "x-velto-attempt: 1", "Expect:"}) {
    headers = curl_slist_append(headers, h);
  }
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, kBody);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_perform(curl);  // opens the connection
  server.clearRequests();
  long newConnections = 0;
  for (auto _ : state) {
    body.clear();
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("transfer failed");
    long connects = 0;
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
    newConnections += connects;
    benchmark::DoNotOptimize(body);
  }
  state.counters["connections"] = static_cast<double>(connectionsSeen(server));
  state.counters["new_connections"] = static_cast<double>(newConnections);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}

// A host that drops each 8 MiB answer and keeps the 11-byte answer it fetches next, ten
// times over: "kept_room_mib" is the memory the kept answers hold in all, "kept_mib" the text
// in it, and "resident_growth_mib" and "peak_growth_mib" what the process's resident memory
// and its high-water mark grew by over the ten, from just before the first.
void BM_SmallAnswersKeptAfterLargeOnes(benchmark::State& state) {
  constexpr int kRounds = 10;
  static FakeCoreServer server;
  server.on("GET", "/large", Reply::generated(8 << 20, "application/json"));
  server.on("GET", "/small", Reply::json(R"({"ok":true})"));
  const VeltoHTTP http(VeltoHTTP::Options{});
  const auto get = [&](const char* path) {
    return http.send(VeltoHTTP::request(server.url(path), "GET", 30), false);
  };
  double room = 0, text = 0, resident = 0, peak = 0;
  for (auto _ : state) {
    std::vector<HTTPAnswer> kept;
    kept.reserve(kRounds);
    const double residentBefore = bench::statusMiB("VmRSS");
    bench::resetPeakMemory();
    const double peakBefore = bench::statusMiB("VmHWM");
    for (int i = 0; i < kRounds; ++i) {
      if (get("/large").data.size() != 8u << 20) state.SkipWithError("large answer cut");
      kept.push_back(get("/small"));
    }
    resident = bench::statusMiB("VmRSS") - residentBefore;
    peak = bench::statusMiB("VmHWM") - peakBefore;
    room = text = 0;
    for (const HTTPAnswer& answer : kept) {
      room += static_cast<double>(answer.data.capacity()) / (1 << 20);
      text += static_cast<double>(answer.data.size()) / (1 << 20);
    }
    benchmark::DoNotOptimize(kept);
  }
  state.counters["kept_room_mib"] = room;
  state.counters["kept_mib"] = text;
  state.counters["resident_growth_mib"] = resident;
  state.counters["peak_growth_mib"] = peak;
}

BENCHMARK(sendThroughVeltoHTTP)->ArgName("https")->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(performThroughCurlTransport)->ArgName("https")->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(sendThroughBareCurl)->ArgName("https")->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(BM_SmallAnswersKeptAfterLargeOnes)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto
