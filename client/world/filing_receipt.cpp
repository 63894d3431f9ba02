/*
 * Builds the receipts of the filing writes, moving the given values in and reporting, without
 * refusing, those that break a rule.
 */
#include "client/world/filing_receipt.h"

#include <algorithm>
#include <utility>

#include "client/world/filing_read.h"
#include "contract/check.h"

namespace velto {

SpaceProjectsReceipt::SpaceProjectsReceipt(std::vector<std::string> projects, std::string mode,
                                           bool recorded)
    : projects(std::move(projects)), mode(std::move(mode)), recorded(recorded) {
  // Checked against the same list SpaceFiling::read uses, so a mode added there is accepted here
  // too. The project ids are not checked.
  VELTO_PRE(std::find(SpaceFiling::modes.begin(), SpaceFiling::modes.end(), this->mode) !=
                SpaceFiling::modes.end(),
            "a known mode");
}

FilingReceipt::FilingReceipt(std::string scope, std::vector<std::string> projects, bool none,
                             std::int64_t decided, bool recorded)
    : scope(std::move(scope)),
      projects(std::move(projects)),
      none(none),
      decided(decided),
      recorded(recorded) {
  VELTO_PRE(!this->scope.empty(), "a scope");
  VELTO_PRE(this->decided >= 0, "a count that is not negative");
}

}  // namespace velto
