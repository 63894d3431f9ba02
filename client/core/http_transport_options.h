// HTTPTransportOptions: the settings a transport is made with (VeltoHTTP::Options), built
// with designated initialisers: `VeltoHTTP({.connectTimeout = 5, .userAgent = "Host/1"})`.
//
// Not the transport itself (client/core/curl_transport.h).
#ifndef VELTO_CLIENT_CORE_HTTP_TRANSPORT_OPTIONS_H_
#define VELTO_CLIENT_CORE_HTTP_TRANSPORT_OPTIONS_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace velto {

class Clock;

// Settings of a transport; in-class defaults.
struct HTTPTransportOptions {
  // The path of a PEM file of CA certificates trusted in addition to the system's (tests use
  // the fake server's CA), read through private_files::readFollowingLinks: a FIFO, a device
  // or a file of more than maximumCAFileBytes is refused at once. Text, so that the options
  // need no <filesystem>.
  std::optional<std::string> extraCAFile{};
  // The longest CA file read: many times the whole of a system's CA bundle.
  static constexpr std::size_t maximumCAFileBytes = 4 * 1024 * 1024;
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
  // that runs faster, so a limit of minutes passes in a moment. Null: Clock::system()
  // (client/core/clock.h).
  std::shared_ptr<const Clock> clock = nullptr;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_HTTP_TRANSPORT_OPTIONS_H_
