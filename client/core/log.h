// The client's log lines: one logger per category, all under the subsystem "morvetta.velto"
// ("morvetta.velto.journey-reporter"), written to the host's log sink (LogSink::set), which
// is standard error, in UTC, unless the host sets one.
//
// Not for contract violations (the contract library keeps its own logger, which writes to
// the same sink) and never for secrets: tokens, passwords, codes and keys stay out of every
// line. The library's sources write lines through client/core/internal/logger.h.
#ifndef VELTO_CLIENT_CORE_LOG_H_
#define VELTO_CLIENT_CORE_LOG_H_

#include <string>
#include <vector>

#include "contract/log_sink.h"

namespace velto {

// Test seams of the loggers. For tests only; production code never calls them.
namespace log_testing {

// From now on every client logger keeps its lines in memory instead of writing them to
// the log sink; lines kept before are dropped.
void captureLog();

// The lines kept since `captureLog`, oldest first, each as "<level> [<logger name>]
// <message>" ("error [morvetta.velto.journey-reporter] journey queue not kept: 13").
[[nodiscard]] std::vector<std::string> capturedLog();

// Goes back to the log sink and drops the kept lines.
void stopCapturing();

}  // namespace log_testing

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_LOG_H_
