// The in-memory root the operation table runs on: a transport that answers every exchange
// with the same bytes (status 200, JSON), the API root made on it, and the runner of one row.
//
// Fuzz and test support, not library code: nothing here goes over a socket.
#ifndef VELTO_FUZZ_OPERATIONS_ANSWERING_TRANSPORT_H_
#define VELTO_FUZZ_OPERATIONS_ANSWERING_TRANSPORT_H_

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "client/core/http_transport.h"
#include "client/core/velto_api.h"
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

// Answers every exchange at once with the bytes it holds: a head of status 200 with
// "content-type: application/json" and the length, then the bytes through onBody in pieces
// of at most pieceSize (none for no bytes), as CurlTransport hands a body over. Reads a
// streamed upload to its end first; honours the stop token, ReceiveStep::stop and a pause
// (held until the exchange's resumer lets it go on, or its stop is requested). Streams
// (server-sent events) and downloads get the same bytes.
//
// Thread safety: perform() may run on many threads at once; setAnswer() may be called at
// any time and reaches the exchanges that start after it.
class AnsweringTransport final : public HTTPTransport {
 public:
  // The largest piece of a body handed to onBody at once.
  static constexpr std::size_t pieceSize = 16 * 1024;

  explicit AnsweringTransport(std::string answer = "{}");

  // The bytes every later exchange is answered with.
  void setAnswer(std::string_view answer);

  [[nodiscard]] HTTPTransferResult perform(const HTTPExchange& exchange) override;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const std::string> answer_;
};

// The API root of a server at https://core.example.com whose every exchange goes through
// `transport`, signed in with a fixed token, in no org.
[[nodiscard]] VeltoAPI answeredRoot(const std::shared_ptr<AnsweringTransport>& transport);

// Runs `row` on `api`, catching the failures an operation may end with: VeltoError,
// CancellationError and UnexpectedFailure (the last follows a broken rule, which the
// installed contract handler has already dealt with). Anything else passes through.
void runRow(const Operation& row, const VeltoAPI& api);

}  // namespace velto::fuzz

#endif  // VELTO_FUZZ_OPERATIONS_ANSWERING_TRANSPORT_H_
