/*
 * Appends each violation the installed handler receives to one mutex-guarded list, shared through
 * `recorded_`.
 */
#include "contract/contract_recorder.h"

#include "contract/contract.h"

namespace velto {

ContractRecorder::ContractRecorder() : recorded_(std::make_shared<Recorded>()) {}

std::vector<ContractViolation> ContractRecorder::violations() const {
  // Held until the returned copy is made, so a concurrent append cannot reallocate the vector
  // midway.
  std::lock_guard guard(recorded_->lock);
  return recorded_->list;
}

void ContractRecorder::install() {
  Contract::onFailure([recorded = recorded_](const ContractViolation& violation) {
    std::lock_guard guard(recorded->lock);
    recorded->list.push_back(violation);
  });
}

void ContractRecorder::uninstall() { Contract::onFailure(nullptr); }

}  // namespace velto
