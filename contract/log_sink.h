// Where the library's log lines go: standard error unless the host sets a sink of its own.
// Every line of both libraries goes through here: the client's loggers
// ("morvetta.velto.journey-reporter", "morvetta.velto.server-data") and the contract
// library's ("morvetta.velto.contract").
//
//   velto::LogSink::set([](velto::LogLevel level, std::string_view logger,
//                          std::string_view text) { myLog(rawValue(level), logger, text); });
//   velto::LogSink::setLeastLevel(velto::LogLevel::debug);  // info and above by default
//
// Not a log of secrets: tokens, passwords, codes and keys never reach a line.
#ifndef VELTO_CONTRACT_LOG_SINK_H_
#define VELTO_CONTRACT_LOG_SINK_H_

#include <array>
#include <functional>
#include <string_view>

#include "contract/raw_value.h"

namespace velto {

// How severe a log line is, least first. Raw values "trace", "debug", "info", "warning",
// "error", "critical": the words standard error shows.
enum class LogLevel { trace, debug, info, warning, error, critical };

template <>
struct RawValues<LogLevel> {
  static constexpr std::array values{
      RawCase{LogLevel::trace, "trace"},       RawCase{LogLevel::debug, "debug"},
      RawCase{LogLevel::info, "info"},         RawCase{LogLevel::warning, "warning"},
      RawCase{LogLevel::error, "error"},       RawCase{LogLevel::critical, "critical"},
  };
};

// The process-wide destination of the log lines, reached only through static members. Safe
// from any thread; a line being written while the sink changes goes to the old or the new
// one, whole.
struct LogSink {
  // Receives one line: its level, the name of the logger that wrote it and its text (no
  // time, no line end). Called on the thread that logs, with no lock of the library held,
  // and so possibly on several threads at once; the views last for the call only. It
  // should not throw: what it throws is caught by the logger, which reports it on standard
  // error, and the line is lost.
  using Callback =
      std::function<void(LogLevel level, std::string_view logger, std::string_view text)>;

  // From now on every line goes to `callback` instead of standard error; an empty one is
  // `reset`.
  static void set(Callback callback);

  // From now on every line goes to standard error, as
  // "<UTC time> <level> [<logger>] <text>" ("2026-01-02T10:00:00.000Z warning
  // [morvetta.velto.server-data] the answer to ..."). The default.
  static void reset();

  // From now on every logger of both libraries, those made already included, writes only
  // the lines of `level` and above; a line below it is dropped before its text is made.
  // LogLevel::info by default. Independent of where the lines go (set, reset).
  static void setLeastLevel(LogLevel level);

  // The least level of a line that is written now.
  [[nodiscard]] static LogLevel leastLevel();
};

}  // namespace velto

#endif  // VELTO_CONTRACT_LOG_SINK_H_
