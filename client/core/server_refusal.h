// The one way a reader or an operation refuses what the server sent: a broken rule about an
// answer is reported once, on the client's "server-data" log, and becomes the unreadable
// VeltoError naming what was asked.
//
// Not a contract check: nothing here routes a ContractViolation, so server data can never
// stop the process, whatever VELTO_CONTRACTS says. Contract checks stay for the caller's and
// the library's own mistakes. Not for the decoding failures of stored forms either
// (decode_answer.h maps those).
//
// A report is one warning line: what was asked, the part of the answer, the rule phrase, and
// the C++ file and line that refused. It never holds a value the server sent.
//
//   if (choices.spaceID != spaceID) {
//     throw reading::refuse(AddChoices::answerName, "space", "the door asked");
//   }
#ifndef VELTO_CLIENT_CORE_SERVER_REFUSAL_H_
#define VELTO_CLIENT_CORE_SERVER_REFUSAL_H_

#include <string>
#include <string_view>

#include "client/core/velto_error.h"

namespace velto::reading {

// The C++ file and line of a call, taken by a default argument at the caller. The toolchain's
// std::source_location needs a compiler builtin that the clang of the fuzz build lacks;
// __builtin_FILE and __builtin_LINE are there in both compilers.
struct CallPlace {
  const char* file = "";
  unsigned line = 0;

  [[nodiscard]] static constexpr CallPlace current(const char* file = __builtin_FILE(),
                                                   unsigned line = __builtin_LINE()) noexcept {
    return CallPlace{file, line};
  }
};

// Reports that the answer to `answerTo` (a tool, route or answer name) broke `rule` (the rule
// phrase) in `part` (the member or part of the answer), at `where`. For a write whose answer
// breaks a rule after the server acted: the caller returns what the server said happened.
// Thread-safe; never throws.
void reportBrokenRule(std::string_view answerTo, std::string_view part, std::string_view rule,
                      CallPlace where = CallPlace::current()) noexcept;

// reportBrokenRule, then the unreadable VeltoError naming `answerTo`, for the caller to throw.
[[nodiscard]] VeltoError refuse(std::string_view answerTo, std::string_view part,
                                std::string_view rule,
                                CallPlace where = CallPlace::current());

// The report line of a refusal: "the answer to <answerTo> broke \"<rule>\" in <part>
// (<file name>:<line>)". Pure; for the log and its tests.
[[nodiscard]] std::string brokenRuleLine(std::string_view answerTo, std::string_view part,
                                         std::string_view rule, CallPlace where);

}  // namespace velto::reading

#endif  // VELTO_CLIENT_CORE_SERVER_REFUSAL_H_
