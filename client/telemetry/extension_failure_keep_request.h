// ExtensionFailureKeepRequest: one violation for ExtensionFailureReports::keepAt to keep,
// built with designated initialisers:
// `keepAt({.violation = v, .counts = counts, .surface = "widgets", .folder = f, .now = t})`.
//
// Not the report written (extension_failure_reports.h).
#ifndef VELTO_CLIENT_TELEMETRY_EXTENSION_FAILURE_KEEP_REQUEST_H_
#define VELTO_CLIENT_TELEMETRY_EXTENSION_FAILURE_KEEP_REQUEST_H_

#include <filesystem>
#include <string>

#include "client/core/date.h"
#include "contract/contract_counts.h"
#include "contract/contract_violation.h"

namespace velto {

// The arguments of ExtensionFailureReports::keepAt, by name; all are required but
// `counts` (none folded or dropped). A plain value.
struct ExtensionFailureKeepRequest {
  ContractViolation violation;
  ContractCounts counts = {};
  std::string surface;
  std::filesystem::path folder;
  Date now;
};

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_EXTENSION_FAILURE_KEEP_REQUEST_H_
