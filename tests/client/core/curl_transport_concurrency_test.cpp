// Pausing a transfer from its body callback and resuming it from another thread; a step
// of a started exchange interrupted from another thread.
#include "client/core/curl_transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fake_core_server.h"

namespace velto {
namespace {

// Counts the pauses a receiver makes; a helper thread resumes each one, as a stream's
// consumer does from its own thread.
class PauseCounter {
 public:
  void paused() {
    {
      std::lock_guard lock(mutex_);
      ++pauses_;
    }
    changed_.notify_all();
  }
  // Waits for pause number `count`; false when 5 s pass first.
  bool waitFor(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return pauses_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int pauses_ = 0;
};

TEST(CurlTransport, APausedTransferHandsTheSamePieceOverAgainWhenResumed) {
  FakeCoreServer server;
  server.on("GET", "/big", Reply::generated(1 << 20).chunked());
  CurlTransport transport;
  HTTPRequest request;
  request.url = server.url("/big");
  constexpr int kPauses = 6;
  PauseCounter counter;
  std::string body;
  std::vector<std::string> pausedPieces, resumedPieces;
  bool pauseNext = true;
  HTTPExchange exchange;
  exchange.request = &request;
  exchange.resumer = std::make_shared<TransferResumer>();
  exchange.onBody = [&](std::string_view piece) {
    // Every other piece is refused once, until kPauses pauses were made.
    if (pauseNext && static_cast<int>(pausedPieces.size()) < kPauses) {
      pauseNext = false;
      pausedPieces.emplace_back(piece);
      counter.paused();
      return ReceiveStep::pause;
    }
    if (!pauseNext && resumedPieces.size() < pausedPieces.size()) resumedPieces.emplace_back(piece);
    pauseNext = true;
    body.append(piece);
    return ReceiveStep::proceed;
  };
  std::jthread resumer([&, resumer = exchange.resumer] {
    for (int i = 1; i <= kPauses && counter.waitFor(i); ++i) resumer->resume();
  });
  const HTTPTransferResult result = transport.perform(exchange);
  resumer.join();
  ASSERT_EQ(result.end, HTTPTransferResult::End::completed) << result.transportCode;
  EXPECT_EQ(pausedPieces.size(), static_cast<std::size_t>(kPauses));
  ASSERT_EQ(resumedPieces.size(), pausedPieces.size());
  for (std::size_t i = 0; i < pausedPieces.size(); ++i) {
    // libcurl may add what it received meanwhile to the piece it kept.
    EXPECT_TRUE(resumedPieces[i].starts_with(pausedPieces[i])) << "the refused piece came again, whole";
  }
  ASSERT_EQ(body.size(), 1u << 20) << "nothing lost or taken twice";
  for (std::size_t i = 0; i < body.size(); i += 4099) ASSERT_EQ(body[i], Reply::generatedByte(i)) << i;
}

TEST(CurlTransport, APausedTransferEndsWhenCancelledOrStoppedWithoutAResumer) {
  FakeCoreServer server;
  server.on("GET", "/stream", Reply::events({"data: a\n\n"}, std::chrono::milliseconds(0)).holdOpen());
  CurlTransport transport;
  HTTPRequest request;
  request.url = server.url("/stream");
  {
    std::stop_source cancel;
    PauseCounter counter;
    HTTPExchange exchange;
    exchange.request = &request;
    exchange.resumer = std::make_shared<TransferResumer>();
    exchange.onBody = [&](std::string_view) {
      counter.paused();
      return ReceiveStep::pause;
    };
    exchange.stop = cancel.get_token();
    auto performed = std::async(std::launch::async, [&] { return transport.perform(exchange); });
    ASSERT_TRUE(counter.waitFor(1));
    cancel.request_stop();
    ASSERT_EQ(performed.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(performed.get().end, HTTPTransferResult::End::cancelled);
  }
  HTTPExchange exchange;
  exchange.request = &request;
  exchange.onBody = [](std::string_view) { return ReceiveStep::pause; };
  EXPECT_EQ(transport.perform(exchange).end, HTTPTransferResult::End::stoppedByReceiver);
}

// interrupt() ends the step under way and leaves the exchange going; a stop requested
// during a later step ends the exchange as cancelled.
TEST(CurlTransport, AnInterruptEndsAStepAndAStopTheExchange) {
  FakeCoreServer server;
  server.on("GET", "/stream", Reply::events({"data: a\n\n"}, std::chrono::milliseconds(0)).holdOpen());
  CurlTransport transport;
  HTTPRequest request;
  request.url = server.url("/stream");
  std::string body;
  HTTPExchange exchange;
  exchange.request = &request;
  exchange.onBody = [&](std::string_view piece) {
    body.append(piece);
    return ReceiveStep::proceed;
  };
  const std::unique_ptr<HTTPTransfer> transfer = transport.start(exchange);
  const std::stop_token never;
  while (body.empty()) ASSERT_TRUE(transfer->step(never));
  // The server holds the stream open: only the interrupt ends this step.
  auto interrupter = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    transfer->interrupt();
  });
  EXPECT_TRUE(transfer->step(never));
  interrupter.get();
  transfer->interrupt();
  EXPECT_TRUE(transfer->step(never)) << "an interrupt before a step ends it at once";

  std::stop_source stop;
  auto stopper = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.request_stop();
  });
  EXPECT_FALSE(transfer->step(stop.get_token()));
  stopper.get();
  EXPECT_EQ(transfer->result().end, HTTPTransferResult::End::cancelled);
  EXPECT_EQ(body, "data: a\n\n");
}

}  // namespace
}  // namespace velto
