// The resident memory of a benchmark program as the kernel reports it: its current size and
// its high-water mark, which a benchmark resets before the work it measures.
#ifndef VELTO_BENCH_RESIDENT_MEMORY_H_
#define VELTO_BENCH_RESIDENT_MEMORY_H_

#include <fstream>
#include <string>

namespace velto::bench {

// A /proc/self/status value ("VmHWM", "VmRSS") in MiB; -1 when it cannot be read.
inline double statusMiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(key + ":")) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return -1;
}

// Makes the high-water mark (VmHWM) the resident size of now.
inline void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace velto::bench

#endif  // VELTO_BENCH_RESIDENT_MEMORY_H_
