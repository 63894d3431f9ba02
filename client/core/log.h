// The client's log lines: one private spdlog logger per category, all under the subsystem
// "morvetta.velto" ("morvetta.velto.journey-reporter"), writing to standard error in UTC.
//
// Not for contract violations (the contract library keeps its own logger) and never for
// secrets: tokens, passwords, codes and keys stay out of every line.
#ifndef VELTO_CLIENT_CORE_LOG_H_
#define VELTO_CLIENT_CORE_LOG_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}  // namespace spdlog

namespace velto {

// The logger of `category` ("journey-reporter", "failure-reports"), named
// "morvetta.velto." followed by the category. Made on first use and kept for the life of
// the process; not registered with spdlog's global registry. Safe from any thread.
// Include <spdlog/logger.h> where lines are written.
[[nodiscard]] std::shared_ptr<spdlog::logger> logger(std::string_view category);

// Test seams of the loggers. For tests only; production code never calls them.
namespace log_testing {

// From now on every client logger keeps its lines in memory instead of writing them to
// standard error; lines kept before are dropped.
void captureLog();

// The lines kept since `captureLog`, oldest first, each as "<level> [<logger name>]
// <message>" ("error [morvetta.velto.journey-reporter] journey queue not kept: 13").
[[nodiscard]] std::vector<std::string> capturedLog();

// Goes back to standard error and drops the kept lines.
void stopCapturing();

}  // namespace log_testing

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_LOG_H_
