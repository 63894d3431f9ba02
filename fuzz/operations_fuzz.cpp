// Arbitrary bytes as the answer of every public operation: the first two bytes choose the
// operation (modulo the count of the table's rows), the rest is what the server answers to
// every request of it (status 200, JSON). An operation may end with VeltoError,
// CancellationError or UnexpectedFailure; none may crash or break a rule (a broken rule
// stops the run), and the lists and links of what it returns must keep their
// bounds and the link rule (the rows check them).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "fuzz/operations/answering_transport.h"
#include "fuzz/fuzz_support.h"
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::stopOnBrokenRules();
  std::printf("operations: %zu\n", table().rows.size());
  std::fflush(stdout);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Table& t = table();
  if (size < 2 || t.rows.empty()) return 0;
  const std::size_t index = (static_cast<std::size_t>(data[0]) << 8 | data[1]) % t.rows.size();
  t.transport->setAnswer(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
  fuzz::runRow(t.rows[index], t.api);
  return 0;
}
