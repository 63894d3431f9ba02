// Collects contract violations instead of acting on them, mostly for tests: while a
// recorder is installed as the failure handler, no violation is logged, reported or stops
// the process.
//
// Not a report writer: use Contract::reportWhileRunning for that.
#ifndef VELTO_CONTRACT_CONTRACT_RECORDER_H_
#define VELTO_CONTRACT_CONTRACT_RECORDER_H_

#include <memory>
#include <mutex>
#include <vector>

#include "contract/contract_violation.h"

namespace velto {

// A list of violations, filled by the handler that `install` puts in place.
//
// Thread safety: all members may be called from any thread; the list sits behind its own
// lock. Copying a recorder shares its list.
class ContractRecorder final {
 public:
  // An empty recorder.
  ContractRecorder();

  // The recorded violations in arrival order (a copy).
  [[nodiscard]] std::vector<ContractViolation> violations() const;

  // Installs as the failure handler a closure that appends each violation to this list,
  // replacing any handler installed before. The closure holds the list itself, so
  // recording goes on after the recorder is gone, until the handler is replaced or cleared.
  void install();

  // Clears the failure handler, whatever handler is installed.
  void uninstall();

 private:
  struct Recorded {
    mutable std::mutex lock;
    std::vector<ContractViolation> list;
  };
  std::shared_ptr<Recorded> recorded_;
};

}  // namespace velto

#endif  // VELTO_CONTRACT_CONTRACT_RECORDER_H_
