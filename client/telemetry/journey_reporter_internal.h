// Shared internals of the journey reporter's source files: the one process-wide state and
// its lock, the starter of detached work, and the configuration's background parts.
//
// Not for use outside client/telemetry/journey_*.cpp; tests use journey_reporter_testing.h.
#ifndef VELTO_CLIENT_TELEMETRY_JOURNEY_REPORTER_INTERNAL_H_
#define VELTO_CLIENT_TELEMETRY_JOURNEY_REPORTER_INTERNAL_H_

#include <functional>
#include <mutex>

#include "client/telemetry/journey_reporter.h"

namespace velto::journey_reporter_internal {

// The reporter lock. Held only briefly; never across I/O or a caller's closure.
[[nodiscard]] std::mutex& reporterLock();

// The process-wide state; read and change it only while holding reporterLock().
[[nodiscard]] JourneyReporter::State& reporterState();

// Runs `work` detached from the caller (a thread of its own, or the test's starter). A
// `lifelong` piece of work (the periodic loop) ends only when the process exits; the
// others are waited for by a test reset. Once the process is exiting nothing starts, and
// work already running is cancelled.
void startDetached(std::function<void()> work, bool lifelong);

// Puts the count of queue file writes back to 0 (journey_queue_file.cpp).
void resetFileWrites();

// Stops the path watch a first configuration started and forgets the watcher factory and
// the upload transport a test set (journey_configuration.cpp, journey_upload.cpp).
void resetConfiguration();

// Stops the path watch a first configuration started, if any (journey_configuration.cpp).
void stopWatch();

// Goes back to the process-wide upload transport (journey_upload.cpp).
void resetUploadTransport();

}  // namespace velto::journey_reporter_internal

#endif  // VELTO_CLIENT_TELEMETRY_JOURNEY_REPORTER_INTERNAL_H_
