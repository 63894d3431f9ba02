#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

std::vector<Operation> accountOperations() { return {}; }

}  // namespace velto::fuzz
