/*
 * Gives the version as a view of a literal, which never dangles.
 */
#include "client/core/library_info.h"

namespace velto {

std::string_view libraryVersion() { return "0.1.0"; }

}  // namespace velto
