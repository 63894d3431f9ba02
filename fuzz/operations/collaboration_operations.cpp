#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

std::vector<Operation> collaborationOperations() { return {}; }

}  // namespace velto::fuzz
