#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

std::vector<Operation> keysOperations() { return {}; }

}  // namespace velto::fuzz
