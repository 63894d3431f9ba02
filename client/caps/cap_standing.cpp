/*
 * Builds a cap's standing by moving the five given values into place, then checks that no two try
 * forms name the same operation.
 */
#include "client/caps/cap_standing.h"

#include <set>
#include <string_view>
#include <utility>

#include "contract/check.h"

namespace velto {

CapStanding::CapStanding(std::vector<CapChangeWaiting> changes, std::vector<CapTryForm> tryForms,
                         std::optional<CapPublishOffer> publish, std::optional<Date> publishHeld,
                         std::optional<CapCheck> check)
    : changes(std::move(changes)),
      tryForms(std::move(tryForms)),
      publish(std::move(publish)),
      publishHeld(publishHeld),
      check(std::move(check)) {
  std::set<std::string_view> operations;
  bool distinct = true;
  // The loop has to go through this->tryForms, because the parameter of the same name has already
  // been moved from.
  for (const CapTryForm& form : this->tryForms) {
    distinct = operations.insert(form.operation).second && distinct;
  }
  VELTO_PRE(distinct, "each operation once");
}

}  // namespace velto
