// A host's log sink for tests: keeps every line LogSink hands it, from any thread.
//
//   HostLog host;
//   LogSink::set(host.callback());
//   ...
//   EXPECT_THAT(host.lines(),
//               ElementsAre(Received{LogLevel::warning, "morvetta.velto.x", "a line"}));
//
// Header-only; link VeltoContract.
#ifndef VELTO_TESTS_SUPPORT_HOST_LOG_H_
#define VELTO_TESTS_SUPPORT_HOST_LOG_H_

#include <cstddef>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "contract/log_sink.h"

namespace velto {

// One line as the sink received it.
struct Received {
  LogLevel level = LogLevel::info;
  std::string logger;
  std::string text;
  friend bool operator==(const Received&, const Received&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Received& r) {
    return out << rawValue(r.level) << " [" << r.logger << "] " << r.text;
  }
};

class HostLog {
 public:
  // The callback to set; it must not outlive this.
  LogSink::Callback callback() {
    return [this](LogLevel level, std::string_view logger, std::string_view text) {
      std::lock_guard guard(lock_);
      lines_.push_back({level, std::string(logger), std::string(text)});
    };
  }
  std::vector<Received> lines() {
    std::lock_guard guard(lock_);
    return lines_;
  }

 private:
  std::mutex lock_;
  std::vector<Received> lines_;
};

// What follows the UTC time of a line written to standard error
// ("2026-01-02T10:00:00.000Z warning [...] ..." gives "warning [...] ..."); none when the
// line does not start with such a time and a space.
inline std::optional<std::string> afterUTCTime(std::string_view line) {
  constexpr std::string_view shape = "0000-00-00T00:00:00.000Z ";
  if (line.size() < shape.size()) return std::nullopt;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (shape[i] == '0' ? !digit : line[i] != shape[i]) return std::nullopt;
  }
  return std::string(line.substr(shape.size()));
}

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_HOST_LOG_H_
