// Stands in for the rows of this area until they are written; remove it with their file.
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

std::vector<Operation> peopleOperations() { return {}; }

}  // namespace velto::fuzz
