// The table of every public operation of every area, each called with valid arguments on an
// API root whose transport answers every request with the same bytes (status 200, JSON): the
// operation fuzz target hands it the fuzzer's bytes, and the test build checks the table
// against the operations the area headers declare.
//
// Each area keeps its rows in fuzz/operations/<area>_operations.cpp. A row calls one
// operation and checks what came back with the checks below; a row may catch nothing but
// VeltoError, CancellationError and UnexpectedFailure, which the runner catches for it.
#ifndef VELTO_FUZZ_OPERATIONS_OPERATION_TABLE_H_
#define VELTO_FUZZ_OPERATIONS_OPERATION_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/answer_reading.h"
#include "client/core/velto_api.h"
#include "client/core/web_link.h"

namespace velto::fuzz {

// One public operation: its name as the area header declares it ("SpacesAPI::list"; the
// rows of an overload set repeat the name, one row per overload), and a call of it.
struct Operation {
  std::string_view name;
  void (*run)(const VeltoAPI& api);
};

// The rows of each area, in one file per area.
[[nodiscard]] std::vector<Operation> accessOperations();
[[nodiscard]] std::vector<Operation> accountOperations();
[[nodiscard]] std::vector<Operation> agentsOperations();
[[nodiscard]] std::vector<Operation> capsOperations();
[[nodiscard]] std::vector<Operation> collaborationOperations();
[[nodiscard]] std::vector<Operation> conversationsOperations();
[[nodiscard]] std::vector<Operation> homeOperations();
[[nodiscard]] std::vector<Operation> keysOperations();
[[nodiscard]] std::vector<Operation> memoryOperations();
[[nodiscard]] std::vector<Operation> peopleOperations();
[[nodiscard]] std::vector<Operation> spacesOperations();
[[nodiscard]] std::vector<Operation> waitingOperations();
[[nodiscard]] std::vector<Operation> worldOperations();

// Every row of every area.
[[nodiscard]] std::vector<Operation> allOperations();

// The checks a row makes of what came back; a failed one aborts (the fuzzer reports the
// input; the test build fails).

// A list read from an answer holds at most `bound` elements.
void keepsBound(std::size_t size, std::int64_t bound = reading::kListBound);
template <typename List>
void keepsBound(const List& list, std::int64_t bound = reading::kListBound) {
  keepsBound(static_cast<std::size_t>(std::size(list)), bound);
}

// A link the host opens passes the link rule `rule`.
void opensOnly(const std::optional<std::string>& link, const LinkRule& rule = links::httpsOrApp);
// An in-app path the host opens passes the site-path rule.
void staysOnSite(const std::optional<std::string>& path);

}  // namespace velto::fuzz

#endif  // VELTO_FUZZ_OPERATIONS_OPERATION_TABLE_H_
