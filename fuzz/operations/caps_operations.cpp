#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

std::vector<Operation> capsOperations() { return {}; }

}  // namespace velto::fuzz
