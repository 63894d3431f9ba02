// The spdlog sink behind LogSink, for the loggers of the library's own sources. Internal to
// the libraries: never installed, never included by a public header.
#ifndef VELTO_CONTRACT_INTERNAL_HOST_LOG_SINK_H_
#define VELTO_CONTRACT_INTERNAL_HOST_LOG_SINK_H_

#include <spdlog/common.h>

namespace velto::log_internal {

// The one sink every logger of the library writes to: each line goes to the callback set
// with LogSink::set, else to standard error in LogSink's shape. Made at first use and never
// destroyed; safe from any thread. The loggers' patterns do not apply to it.
[[nodiscard]] spdlog::sink_ptr hostSink();

}  // namespace velto::log_internal

#endif  // VELTO_CONTRACT_INTERNAL_HOST_LOG_SINK_H_
