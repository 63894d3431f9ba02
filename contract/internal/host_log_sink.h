// The spdlog sink behind LogSink, for the loggers of the library's own sources. Internal to
// the libraries: never installed, never included by a public header.
#ifndef VELTO_CONTRACT_INTERNAL_HOST_LOG_SINK_H_
#define VELTO_CONTRACT_INTERNAL_HOST_LOG_SINK_H_

#include <spdlog/common.h>
#include <spdlog/logger.h>

#include <memory>
#include <string>

namespace velto::log_internal {

// The one sink every logger of the library writes to: each line goes to the callback set
// with LogSink::set, else to standard error in LogSink's shape. Made at first use and never
// destroyed; safe from any thread. The loggers' patterns do not apply to it.
[[nodiscard]] spdlog::sink_ptr hostSink();

// A logger named `name` writing to `sink`, at LogSink::leastLevel() and following every
// later LogSink::setLeastLevel for as long as it lives. Every logger of the libraries is
// made here. Not registered with spdlog's global registry. Safe from any thread.
[[nodiscard]] std::shared_ptr<spdlog::logger> makeLogger(std::string name, spdlog::sink_ptr sink);

}  // namespace velto::log_internal

#endif  // VELTO_CONTRACT_INTERNAL_HOST_LOG_SINK_H_
