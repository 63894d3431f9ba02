#include "client/core/log.h"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <map>
#include <mutex>
#include <utility>

namespace velto {
namespace {

constexpr std::string_view kSubsystem = "morvetta.velto";

// Standard error with the client's line shape: UTC time, level, logger name, message.
spdlog::sink_ptr stderrSink() {
  auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  sink->set_formatter(std::make_unique<spdlog::pattern_formatter>(
      "%Y-%m-%dT%H:%M:%S.%eZ %l [%n] %v", spdlog::pattern_time_type::utc));
  return sink;
}

// Keeps each formatted line in memory, for tests.
class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> lines() {
    std::lock_guard guard(mutex_);
    return lines_;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::string line(spdlog::level::to_string_view(msg.level).data(),
                     spdlog::level::to_string_view(msg.level).size());
    line += " [";
    line.append(msg.logger_name.data(), msg.logger_name.size());
    line += "] ";
    line.append(msg.payload.data(), msg.payload.size());
    lines_.push_back(std::move(line));
  }
  void flush_() override {}

 private:
  std::vector<std::string> lines_;
};

// Every category's logger writes to one switchable sink, so tests can capture them all.
struct Loggers {
  std::mutex lock;
  std::shared_ptr<spdlog::sinks::dist_sink_mt> sink;
  std::shared_ptr<CaptureSink> capture;
  std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> byCategory;
};

Loggers& loggers() {
  // Never destroyed: lines may be written from threads that outlive static destruction.
  static auto* made = [] {
    auto* value = new Loggers;
    value->sink = std::make_shared<spdlog::sinks::dist_sink_mt>();
    value->sink->add_sink(stderrSink());
    return value;
  }();
  return *made;
}

}  // namespace

std::shared_ptr<spdlog::logger> logger(std::string_view category) {
  auto& all = loggers();
  std::lock_guard guard(all.lock);
  if (const auto found = all.byCategory.find(category); found != all.byCategory.end()) {
    return found->second;
  }
  std::string name(kSubsystem);
  name += '.';
  name += category;
  auto made = std::make_shared<spdlog::logger>(name, all.sink);
  all.byCategory.emplace(std::string(category), made);
  return made;
}

namespace log_testing {

void captureLog() {
  auto& all = loggers();
  auto capture = std::make_shared<CaptureSink>();
  std::lock_guard guard(all.lock);
  all.sink->set_sinks({capture});
  all.capture = std::move(capture);
}

std::vector<std::string> capturedLog() {
  std::shared_ptr<CaptureSink> capture;
  {
    auto& all = loggers();
    std::lock_guard guard(all.lock);
    capture = all.capture;
  }
  return capture ? capture->lines() : std::vector<std::string>{};
}

void stopCapturing() {
  auto& all = loggers();
  std::lock_guard guard(all.lock);
  all.sink->set_sinks({stderrSink()});
  all.capture.reset();
}

}  // namespace log_testing
}  // namespace velto
