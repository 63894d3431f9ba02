#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

std::vector<Operation> homeOperations() { return {}; }

}  // namespace velto::fuzz
