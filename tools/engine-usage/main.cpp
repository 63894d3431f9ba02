// velto-engine-usage PID: prints one JSON line with the processor time, memory and disk
// traffic of process PID, read from /proc. Exit 0 on success, 64 for a bad command line,
// 3 when there is no such process, 2 for any other failure (the line could not be written,
// or standard output not closed); nothing is printed on failure, not even on standard error.
#include "tools/common/standard_output.h"
#include "tools/engine-usage/engine_usage.h"
#include "tools/engine-usage/proc_usage.h"

int main(int argc, char** argv) {
  using namespace velto;
  StandardOutput output;
  if (argc != 2 || argv[1] == nullptr) return kExitBadCommandLine;
  const std::optional<int> pid = parsePidArgument(argv[1]);
  if (!pid) return kExitBadCommandLine;

  const std::optional<TimeBase> base = readTickTimeBase();
  if (!base || base->numer == 0 || base->denom == 0) return kExitOtherFailure;

  EngineUsage usage;
  switch (readProcUsage(*pid, usage)) {
    case ProcUsageStatus::ok: break;
    case ProcUsageStatus::noSuchProcess: return kExitNoSuchProcess;
    case ProcUsageStatus::failed: return kExitOtherFailure;
  }
  output.write(usageLine(*pid, usage, *base));
  return output.close() == 0 ? kExitSuccess : kExitOtherFailure;
}
