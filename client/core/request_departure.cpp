#include "client/core/request_departure.h"

namespace velto {

const TaskLocal<std::shared_ptr<RequestDeparture>> RequestDeparture::binding_{nullptr};

std::shared_ptr<RequestDeparture> RequestDeparture::current() { return binding_.get(); }

void RequestDeparture::markCurrentLeft() noexcept {
  // Reading the binding copies a shared_ptr, which cannot throw.
  if (const auto departure = binding_.get()) departure->markLeft();
}

}  // namespace velto
