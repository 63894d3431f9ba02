// Uses the installed headers and libraries: a holding and a failing contract check, and the
// library's version.
#include <cstdio>

#include "client/core/library_info.h"
#include "contract/check.h"

int main() {
  const bool holds = VELTO_PRE(1 + 1 == 2, "arithmetic holds");
  const bool fails = VELTO_PRE(false, "an installed consumer can report a violation");
  std::printf("velto %s: %s\n", std::string(velto::libraryVersion()).c_str(),
              holds && !fails ? "ok" : "unexpected");
  return holds && !fails ? 0 : 1;
}
