// Arbitrary bytes as the answer of every public operation: the first two bytes choose the
// operation (modulo the count of the table's rows), the rest is what the server answers to
// every request of it (status 200, JSON). An operation may end with VeltoError,
// CancellationError or UnexpectedFailure; none may crash or break a rule (a broken rule
// stops the run, except the ones fuzz/operations/known_breaks.h marks for the row while
// their fix is under way), and the lists and links of what it returns must keep their
// bounds and the link rule (the rows check them).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "contract/contract.h"
#include "fuzz/operations/answering_transport.h"
#include "fuzz/operations/known_breaks.h"
#include "fuzz/operations/operation_table.h"

namespace {

using namespace velto;

struct Table {
  std::vector<fuzz::Operation> rows = fuzz::allOperations();
  std::shared_ptr<fuzz::AnsweringTransport> transport = std::make_shared<fuzz::AnsweringTransport>();
  VeltoAPI api = fuzz::answeredRoot(transport);
};

Table& table() {
  static Table made;
  return made;
}

// The row under way, for the rule handler.
std::string_view runningRow;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // fuzz::stopOnBrokenRules(), but for the breaks marked as known for the running row.
  Contract::onFailure([](const ContractViolation& violation) {
    if (!fuzz::isKnownBreak(runningRow, violation.message())) std::abort();
  });
  std::printf("operations: %zu\n", table().rows.size());
  std::fflush(stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Table& t = table();
  if (size < 2 || t.rows.empty()) return 0;
  const std::size_t index = (static_cast<std::size_t>(data[0]) << 8 | data[1]) % t.rows.size();
  t.transport->setAnswer(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
  runningRow = t.rows[index].name;
  fuzz::runRow(t.rows[index], t.api);
  return 0;
}
