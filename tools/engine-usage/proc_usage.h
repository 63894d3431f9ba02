// Linux's side of velto-engine-usage: one process's processor times, memory and disk
// traffic read from /proc, and the clock-tick time base.
//
// Not for formatting or argument rules (engine_usage.h), and not a general /proc reader.
#ifndef VELTO_TOOLS_ENGINE_USAGE_PROC_USAGE_H_
#define VELTO_TOOLS_ENGINE_USAGE_PROC_USAGE_H_

#include <optional>

#include "tools/engine-usage/engine_usage.h"

namespace velto {

// How reading a process's usage ended.
enum class ProcUsageStatus { ok, noSuchProcess, failed };

// Returns the time base of /proc's clock ticks: 1,000,000,000 nanoseconds over the tick
// rate. None when the rate cannot be read or does not fit.
[[nodiscard]] std::optional<TimeBase> readTickTimeBase();

// Fills `usage` from /proc/<pid>/stat, status, smaps_rollup and io. Answers noSuchProcess
// when the process is gone (its /proc folder is missing), failed for anything else (no
// permission, /proc missing, a file that does not read as expected). A field a file
// leaves out (a kernel thread has no memory map) stays 0.
[[nodiscard]] ProcUsageStatus readProcUsage(int pid, EngineUsage& usage);

}  // namespace velto

#endif  // VELTO_TOOLS_ENGINE_USAGE_PROC_USAGE_H_
