// Quoting what a person typed in a message shown to them (a program's complaint about an
// argument, a file name it could not read): control characters escaped and ill-formed UTF-8
// replaced, so that a typed terminal sequence shows as characters instead of acting.
//
// Not for JSON or other stored forms (json_writer.h escapes those), and not a check: any
// text can be quoted.
#ifndef VELTO_CLIENT_CORE_ESCAPED_CONTROLS_H_
#define VELTO_CLIENT_CORE_ESCAPED_CONTROLS_H_

#include <string>
#include <string_view>

namespace velto::text {

// `text` as a message quotes it: each control character (general category Cc, U+0000-001F
// and U+007F-009F) written as "\x" and two lower-case hex digits, each maximal ill-formed
// subsequence as U+FFFD, everything else as it is. The result is well-formed UTF-8.
// Example: escapedControls("\x1b]0;x\a") == "\\x1b]0;x\\x07", U+0085 gives "\\x85".
[[nodiscard]] std::string escapedControls(std::string_view text);

}  // namespace velto::text

#endif  // VELTO_CLIENT_CORE_ESCAPED_CONTROLS_H_
