/*
 * Carries a request id, a journey and shared counting state through a task-local binding. The
 * constructor makes the shared objects, and each guards its value with its own mutex, so copies
 * can be used from several threads. withCurrent holds the bindings from boundTo in a scope while
 * its body runs, and the static readers look that binding up.
 */
#include "client/core/journey_context.h"

#include <utility>

#include "client/core/id_checks.h"
#include "client/core/random_uuid.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
const TaskLocal<std::optional<JourneyContext>> JourneyContext::binding_{std::nullopt};

std::int64_t JourneyContext::Counter::value() const {
  std::lock_guard lock(mutex_);
  return value_;
}

std::int64_t JourneyContext::Counter::next() {
  std::lock_guard lock(mutex_);
  // Incrementing and reading under one lock keeps two racing sends from getting the same number.
  return ++value_;
}

std::optional<DirectoryTimeoutPhase> JourneyContext::DirectoryPhaseBox::phase() const {
  std::lock_guard lock(mutex_);
  return phase_;
}

void JourneyContext::DirectoryPhaseBox::set(std::optional<DirectoryTimeoutPhase> phase) {
  std::lock_guard lock(mutex_);
  phase_ = phase;
}

JourneyContext::JourneyContext(std::string requestID, std::optional<Journey> journey)
    : journey_(journey), counter_(std::make_shared<Counter>()) {
  // The bit trick below relies on this check: "A" (0x41) becomes "a" (0x61), but "_" (0x5F) would
  // become 0x7F.
  if (VELTO_PRE(isUUIDString(requestID), "an attempt's request id is a UUID")) {
    // Hexadecimal digits and "-" only: every one of them but "A" to "F" has the 0x20 bit set
    // already, and setting it lowers those.
    for (char& c : requestID) c = static_cast<char>(c | 0x20);
    requestID_ = std::move(requestID);
  } else {
    // An id that broke the rule is still used, lower-cased like a good one.
    requestID_ = text::lowercased(requestID);
  }
  if (journey_ == Journey::chatList) directoryPhase_ = std::make_shared<DirectoryPhaseBox>();
}

JourneyContext JourneyContext::fresh(std::optional<Journey> journey) {
  return JourneyContext(randomUUID(), journey);
}

std::int64_t JourneyContext::nextSend() const { return counter_->next(); }

void JourneyContext::setDirectoryPhase(std::optional<DirectoryTimeoutPhase> phase) const {
  if (directoryPhase_) directoryPhase_->set(phase);
}

std::optional<JourneyContext> JourneyContext::current() { return binding_.get(); }

const JourneyContext* JourneyContext::currentInPlace() noexcept {
  const std::optional<JourneyContext>* bound = binding_.bound();
  // A binding may exist and still hold no context, as when withCurrent is given none, so both the
  // pointer and the optional are tested.
  return bound != nullptr && bound->has_value() ? &**bound : nullptr;
}

task_internal::Bindings JourneyContext::boundTo(const std::optional<JourneyContext>& context) {
  return binding_.boundTo(context);
}

task_internal::Bindings JourneyContext::boundTo(JourneyContext&& context) {
  return binding_.boundTo(std::optional<JourneyContext>(std::move(context)));
}

}  // namespace velto
