#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

std::vector<Operation> agentsOperations() { return {}; }

}  // namespace velto::fuzz
