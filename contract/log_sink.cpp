#include "contract/log_sink.h"

#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "contract/internal/host_log_sink.h"

namespace velto {
namespace {

// The host's callback; none while lines go to standard error. Never destroyed: lines may
// be written from threads that outlive static destruction.
struct CallbackSlot {
  std::mutex lock;
  std::shared_ptr<const LogSink::Callback> callback;
};

CallbackSlot& callbackSlot() {
  static auto* slot = new CallbackSlot;
  return *slot;
}

std::shared_ptr<const LogSink::Callback> currentCallback() {
  auto& slot = callbackSlot();
  std::lock_guard guard(slot.lock);
  return slot.callback;
}

// Our level of each spdlog level, in spdlog's order; `off` names no line.
constexpr std::array kLevels{LogLevel::trace, LogLevel::debug, LogLevel::info,
                             LogLevel::warning, LogLevel::error, LogLevel::critical};

LogLevel levelOf(spdlog::level::level_enum level) {
  const auto index = static_cast<std::size_t>(level);
  return index < kLevels.size() ? kLevels[index] : LogLevel::critical;
}

std::string_view viewOf(spdlog::string_view_t text) { return {text.data(), text.size()}; }

// The least level written, and every logger made, so that a new least level reaches the
// loggers made before it. A logger checks its own level (spdlog's atomic) before it makes a
// line, so a line below the least level costs one load. Never destroyed, like the slot.
struct LoggerList {
  std::mutex lock;
  LogLevel least = LogLevel::info;
  std::vector<std::weak_ptr<spdlog::logger>> loggers;
};

LoggerList& loggerList() {
  static auto* list = new LoggerList;
  return *list;
}

spdlog::level::level_enum spdlogLevel(LogLevel level) {
  const auto found = std::find(kLevels.begin(), kLevels.end(), level);
  return static_cast<spdlog::level::level_enum>(found - kLevels.begin());
}

// Drops the loggers that are gone.
void prune(std::vector<std::weak_ptr<spdlog::logger>>& loggers) {
  std::erase_if(loggers, [](const std::weak_ptr<spdlog::logger>& logger) { return logger.expired(); });
}

// Hands each line to the host's callback, or to standard error when none is set. Takes no
// lock of its own while the callback runs, so the callback may log in turn.
class HostSink final : public spdlog::sinks::sink {
 public:
  HostSink() {
    standardError_->set_formatter(std::make_unique<spdlog::pattern_formatter>(
        "%Y-%m-%dT%H:%M:%S.%eZ %l [%n] %v", spdlog::pattern_time_type::utc));
  }

  void log(const spdlog::details::log_msg& msg) override {
    if (const auto callback = currentCallback()) {
      (*callback)(levelOf(msg.level), viewOf(msg.logger_name), viewOf(msg.payload));
      return;
    }
    standardError_->log(msg);
  }
  void flush() override { standardError_->flush(); }
  // The shape of a line is LogSink's, whatever a logger asks.
  void set_pattern(const std::string&) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

 private:
  std::shared_ptr<spdlog::sinks::stderr_sink_mt> standardError_ =
      std::make_shared<spdlog::sinks::stderr_sink_mt>();
};

}  // namespace

void LogSink::set(Callback callback) {
  std::shared_ptr<const Callback> made;
  if (callback) made = std::make_shared<const Callback>(std::move(callback));
  std::shared_ptr<const Callback> old;
  {
    auto& slot = callbackSlot();
    std::lock_guard guard(slot.lock);
    old = std::exchange(slot.callback, std::move(made));
  }
  // The old callback is released here, outside the lock, unless a line still runs it.
}

void LogSink::reset() { set(nullptr); }

void LogSink::setLeastLevel(LogLevel level) {
  auto& list = loggerList();
  std::lock_guard guard(list.lock);
  list.least = level;
  prune(list.loggers);
  for (const auto& weak : list.loggers) {
    if (const auto logger = weak.lock()) logger->set_level(spdlogLevel(level));
  }
}

LogLevel LogSink::leastLevel() {
  auto& list = loggerList();
  std::lock_guard guard(list.lock);
  return list.least;
}

namespace log_internal {

spdlog::sink_ptr hostSink() {
  static auto* sink = new spdlog::sink_ptr(std::make_shared<HostSink>());
  return *sink;
}

std::shared_ptr<spdlog::logger> makeLogger(std::string name, spdlog::sink_ptr sink) {
  auto made = std::make_shared<spdlog::logger>(std::move(name), std::move(sink));
  auto& list = loggerList();
  std::lock_guard guard(list.lock);
  made->set_level(spdlogLevel(list.least));
  prune(list.loggers);
  list.loggers.push_back(made);
  return made;
}

}  // namespace log_internal
}  // namespace velto
