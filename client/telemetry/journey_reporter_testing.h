// Test seams of the journey reporter: reset its process-wide state, replace its clock,
// install an identity and folder the way a first configuration does, and look at the
// state, the save queue and the number of file writes and upload requests.
//
// For tests only; production code never includes this header.
#ifndef VELTO_CLIENT_TELEMETRY_JOURNEY_REPORTER_TESTING_H_
#define VELTO_CLIENT_TELEMETRY_JOURNEY_REPORTER_TESTING_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/core/client_identity.h"
#include "client/core/clock.h"
#include "client/core/http_transport.h"
#include "client/core/network_path_monitor.h"
#include "client/telemetry/journey_reporter.h"
#include "client/telemetry/serial_queue.h"

namespace velto::journey_reporter_testing {

// Waits for detached uploads still running and every save already queued, then puts the state back to its first-use values,
// the clock back to the system clock and the counters of writes and upload requests to 0.
void reset();

// From now on the reporter reads the time from `clock`.
void setClock(std::shared_ptr<const Clock> clock);

// Installs `identity` and `folder` and marks the queue file as read, as a first
// configuration that loaded nothing does.
void install(const ClientIdentity& identity, std::optional<std::filesystem::path> folder);

// Detached work of the reporter (uploads after a queued failure or on coming online, the
// periodic loop) goes to `starter` instead of threads of its own; empty goes back to
// threads. reset() empties it.
void setTaskStarter(std::function<void(std::function<void()>)> starter);

// The first configuration makes its path watcher with `factory` instead of the system's
// (reset() goes back to the system's).
void setPathMonitorFactory(std::function<std::unique_ptr<NetworkPathMonitor>()> factory);

// Uploads and deliveries go through `transport` instead of the process-wide one (reset()
// goes back).
void setUploadTransport(std::shared_ptr<HTTPTransport> transport);

// Replaces the in-memory queue.
void setQueue(JourneyReporter::Queue queue);

// Sets the network word that queued outcomes carry.
void setNetwork(std::string word);

// A copy of the state, taken under the reporter lock.
[[nodiscard]] JourneyReporter::State state();

// The reporter's serial save queue.
[[nodiscard]] SerialQueue& saveQueue();

// How many times the queue file was written since the last reset.
[[nodiscard]] std::int64_t fileWrites();

// How many uploads were asked for (after queued failures) since the last reset.
[[nodiscard]] std::int64_t flushRequests();

// How many saves were asked for after the save queue closed at the process's exit (they
// did not run). Never reset.
[[nodiscard]] std::int64_t savesDroppedAtExit();

}  // namespace velto::journey_reporter_testing

#endif  // VELTO_CLIENT_TELEMETRY_JOURNEY_REPORTER_TESTING_H_
