// CurlTransport: the libcurl implementation of HTTPTransport. TLS verification is always on
// (the system's CA store, plus extra CAs the caller adds); connections are kept alive and
// reused across exchanges; DNS answers and TLS sessions are shared by all its transfers.
//
// Not for stamping, bounding or mapping failures (client/core/velto_http.h), and not a
// cache: no answer is ever kept.
#ifndef VELTO_CLIENT_CORE_CURL_TRANSPORT_H_
#define VELTO_CLIENT_CORE_CURL_TRANSPORT_H_

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "client/core/clock.h"
#include "client/core/http_transport.h"

namespace velto {

// Settings of a transport; in-class defaults.
struct HTTPTransportOptions {
  // A PEM file of CA certificates trusted in addition to the system's (tests use the fake
  // server's CA).
  std::optional<std::filesystem::path> extraCAFile{};
  // PEM text of CA certificates trusted in addition to the system's.
  std::optional<std::string> extraCAPem{};
  // Seconds allowed to open a connection (TCP and TLS); the request's time-out, when
  // shorter, wins.
  double connectTimeout = 30;
  // The User-Agent header sent when the request sets none; empty sends none.
  std::string userAgent = "Velto";
  // Idle transfers (easy handles with their connections) kept for reuse; more concurrent
  // exchanges than this still run, their handles are closed afterwards. The default lets
  // a few dozen callers on threads of their own each keep a handle and its connection.
  int keptHandles = 32;
  // The clock that measures silence and total time (its continuous clock); tests pass one
  // that runs faster, so a limit of minutes passes in a moment.
  std::shared_ptr<const Clock> clock = Clock::system();
};

// Thread safety: perform() may run on many threads at once; each exchange takes a handle of
// its own from a pool (a finished one first, so sequential exchanges reuse one connection:
// the one the calling thread gave back last when there is one, so callers on many threads
// keep to handles of their own).
// Not copyable; share it through std::shared_ptr. Makes libcurl's process-wide setup once.
class CurlTransport final : public HTTPTransport {
 public:
  // A transport with `options`. Throws std::runtime_error when libcurl cannot be set up or
  // an extra CA cannot be read (a file missing, PEM without a certificate).
  explicit CurlTransport(HTTPTransportOptions options = {});
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  // See HTTPTransport::perform. Only http and https URLs are fetched; anything else fails
  // with CURLE_UNSUPPORTED_PROTOCOL.
  [[nodiscard]] HTTPTransferResult perform(const HTTPExchange& exchange) override;

  // See HTTPTransport::start: the exchange as perform() runs it, a step at a time, each
  // step ending once the network has nothing more for now.
  [[nodiscard]] std::unique_ptr<HTTPTransfer> start(const HTTPExchange& exchange) override;

  // The settings it was made with.
  [[nodiscard]] const HTTPTransportOptions& options() const& noexcept;
  const HTTPTransportOptions& options() const&& = delete;  // would dangle

 private:
  struct Impl;
  class Run;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_CURL_TRANSPORT_H_
