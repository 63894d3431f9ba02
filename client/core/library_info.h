// The library's own name and version, for the self-check and for diagnostics.
#ifndef VELTO_CLIENT_CORE_LIBRARY_INFO_H_
#define VELTO_CLIENT_CORE_LIBRARY_INFO_H_

#include <string_view>

namespace velto {

// The version of the client library, "major.minor.patch".
[[nodiscard]] std::string_view libraryVersion();

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_LIBRARY_INFO_H_
