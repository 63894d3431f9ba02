/*
 * Answers HTTP exchanges from a string in memory, so API operations can run with no server behind
 * them. answeredRoot builds an API on the transport, runRow runs one operation on it, and perform
 * then reads the upload to its end, hands over the head and feeds the body to the receiver in
 * pieces. The receiver's reply to a piece decides whether the body goes on, ends, or waits for a
 * resume or a stop. Threads share only the pointer to the answer, which a mutex guards.
 */
#include "fuzz/operations/answering_transport.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <utility>

#include "client/core/velto_error.h"
#include "client/core/velto_server.h"
#include "contract/cancellation_error.h"
#include "contract/unexpected_failure.h"
#include "tests/support/fake_token_provider.h"

namespace velto::fuzz {

namespace {

// Waits until `resumer` lets a paused transfer go on (true) or `stop` is requested (false).
bool waitForResume(TransferResumer& resumer, const std::stop_token& stop) {
  std::mutex mutex;
  std::condition_variable_any woken;
  bool wake = false;
  // The callback holds references to this function's locals and may run on another thread, so
  // unbind must come before the return.
  resumer.bind([&] {
    const std::lock_guard lock(mutex);
    wake = true;
    woken.notify_all();
  });
  bool resumed = false;
  {
    std::unique_lock lock(mutex);
    while (!(resumed = resumer.takeResume()) && !stop.stop_requested()) {
      // The wait ends on a wake, a stop request or after 10 ms; takeResume, not the wake itself,
      // decides whether the pause is over.
      woken.wait_for(lock, stop, std::chrono::milliseconds(10), [&] { return wake; });
      wake = false;
    }
  }
  resumer.unbind();
  return resumed;
}

}  // namespace

AnsweringTransport::AnsweringTransport(std::string answer)
    : answer_(std::make_shared<const std::string>(std::move(answer))) {}

void AnsweringTransport::setAnswer(std::string_view answer) {
  auto next = std::make_shared<const std::string>(answer);
  const std::lock_guard lock(mutex_);
  answer_ = std::move(next);
}

HTTPTransferResult AnsweringTransport::perform(const HTTPExchange& exchange) {
  std::shared_ptr<const std::string> answer;
  {
    const std::lock_guard lock(mutex_);
    // The copied pointer keeps these bytes alive to the end of the exchange, even if setAnswer
    // swaps in others meanwhile.
    answer = answer_;
  }
  HTTPTransferResult result;
  const auto finish = [&](HTTPTransferResult::End end) {
    result.end = end;
    return std::move(result);  // each caller returns at once
  };
  if (exchange.stop.stop_requested()) return finish(HTTPTransferResult::End::cancelled);
  if (exchange.upload) {
    std::array<char, 4096> buffer{};
    while (exchange.upload(buffer) != 0) {
      if (exchange.stop.stop_requested()) return finish(HTTPTransferResult::End::cancelled);
    }
  }

  result.metrics.responseStarted = true;
  result.head = HTTPResponseHead{.status = 200,
                                 .headers = {{"content-type", "application/json"}},
                                 .contentLength = answer->size(),
                                 .url = exchange.request != nullptr ? exchange.request->url : ""};
  if (exchange.onHead && exchange.onHead(*result.head) != ReceiveStep::proceed) {
    return finish(HTTPTransferResult::End::stoppedByReceiver);
  }
  if (!exchange.onBody) return finish(HTTPTransferResult::End::completed);

  const std::string_view body = *answer;
  // With 40,000 bytes the pieces are 16,384, 16,384 and 7,232 long. `at` moves only after a piece
  // is accepted, so a paused piece is sent again.
  for (std::size_t at = 0; at < body.size();) {
    if (exchange.stop.stop_requested()) return finish(HTTPTransferResult::End::cancelled);
    const std::string_view piece = body.substr(at, pieceSize);
    const ReceiveStep step = exchange.onBody(piece);
    if (step == ReceiveStep::stop || (step == ReceiveStep::pause && !exchange.resumer)) {
      return finish(HTTPTransferResult::End::stoppedByReceiver);
    }
    if (step == ReceiveStep::pause) {
      // The same piece comes again once the receiver lets the transfer go on.
      if (!waitForResume(*exchange.resumer, exchange.stop)) {
        return finish(HTTPTransferResult::End::cancelled);
      }
      continue;
    }
    at += piece.size();
    // Everything that came so far was handed over; the next piece would come later.
    if (at < body.size() && exchange.onWait) exchange.onWait();
  }
  return finish(HTTPTransferResult::End::completed);
}

VeltoAPI answeredRoot(const std::shared_ptr<AnsweringTransport>& transport) {
  return VeltoAPI({.server = VeltoServer::fromOrigin("https://core.example.com"),
                   .tokens = std::make_shared<FakeTokenProvider>(
                       "token-1", std::vector<std::string>{"token-2"}),
                   .http = VeltoHTTP(transport)});
}

void runRow(const Operation& row, const VeltoAPI& api) {
  try {
    row.run(api);
  } catch (const VeltoError&) {
  } catch (const CancellationError&) {
  } catch (const UnexpectedFailure&) {
  }
}

}  // namespace velto::fuzz
