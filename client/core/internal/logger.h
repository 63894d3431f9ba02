// The loggers the client's sources write their lines with (client/core/log.h says where the
// lines go). Internal to the library: never installed, never included by a public header.
#ifndef VELTO_CLIENT_CORE_INTERNAL_LOGGER_H_
#define VELTO_CLIENT_CORE_INTERNAL_LOGGER_H_

#include <spdlog/logger.h>

#include <memory>
#include <string_view>

namespace velto {

// The logger of `category` ("journey-reporter", "failure-reports"), named
// "morvetta.velto." followed by the category. Made on first use and kept for the life of
// the process; not registered with spdlog's global registry. Safe from any thread.
[[nodiscard]] std::shared_ptr<spdlog::logger> logger(std::string_view category);

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_INTERNAL_LOGGER_H_
