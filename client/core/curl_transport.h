// CurlTransport: the libcurl implementation of HTTPTransport. TLS verification is always on
// (the system's CA store, plus extra CAs the caller adds); connections are kept alive and
// reused across exchanges; TLS sessions are shared by all its transfers, and each kept handle
// keeps the DNS answers of its own.
//
// Not for stamping, bounding or mapping failures (client/core/velto_http.h), and not a
// cache: no answer is ever kept.
#ifndef VELTO_CLIENT_CORE_CURL_TRANSPORT_H_
#define VELTO_CLIENT_CORE_CURL_TRANSPORT_H_

#include <memory>
#include <string>

#include "client/core/http_transport.h"
#include "client/core/http_transport_options.h"

namespace velto {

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
