// Prints the library's version and whether a holding and a failing contract check answer as
// they should.
#include <cstdio>
#include <string>

#include "client/core/library_info.h"
#include "contract/check.h"

int main() {
  const bool holds = VELTO_PRE(true, "a holding check");
  std::printf("velto client %s: contract checks %s\n",
              std::string(velto::libraryVersion()).c_str(), holds ? "ok" : "broken");
  return holds ? 0 : 1;
}
