#include "client/core/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/sink.h>

#include <map>
#include <memory>
#include <string>
#include <mutex>
#include <utility>

#include "client/core/internal/logger.h"
#include "contract/internal/host_log_sink.h"

namespace velto {
namespace {

constexpr std::string_view kSubsystem = "morvetta.velto";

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

// Hands each line to its target, which tests switch to capture. No lock is held while the
// target writes, so a host's log sink runs under no lock of ours and may log in turn.
class SwitchSink final : public spdlog::sinks::sink {
 public:
  explicit SwitchSink(spdlog::sink_ptr target) : target_(std::move(target)) {}

  void switchTo(spdlog::sink_ptr target) {
    std::lock_guard guard(lock_);
    target_ = std::move(target);
  }

  void log(const spdlog::details::log_msg& msg) override { target()->log(msg); }
  void flush() override { target()->flush(); }
  // The shape of a line is the target's.
  void set_pattern(const std::string&) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

 private:
  spdlog::sink_ptr target() {
    std::lock_guard guard(lock_);
    return target_;
  }

  std::mutex lock_;
  spdlog::sink_ptr target_;
};

// Every category's logger writes to one switchable sink, so tests can capture them all; its
// target is the host's log sink otherwise.
struct Loggers {
  std::mutex lock;
  std::shared_ptr<SwitchSink> sink;
  std::shared_ptr<CaptureSink> capture;
  std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> byCategory;
};

Loggers& loggers() {
  // Never destroyed: lines may be written from threads that outlive static destruction.
  static auto* made = [] {
    auto* value = new Loggers;
    value->sink = std::make_shared<SwitchSink>(log_internal::hostSink());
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
  auto made = log_internal::makeLogger(std::move(name), all.sink);
  all.byCategory.emplace(std::string(category), made);
  return made;
}

namespace log_testing {

void captureLog() {
  auto& all = loggers();
  auto capture = std::make_shared<CaptureSink>();
  std::lock_guard guard(all.lock);
  all.sink->switchTo(capture);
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
  all.sink->switchTo(log_internal::hostSink());
  all.capture.reset();
}

}  // namespace log_testing
}  // namespace velto
