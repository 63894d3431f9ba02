// The keep-awake control lines velto-power-monitor reads from standard input: a buffer of
// up to 1024 unread bytes and the rule that takes complete lines from its front.
//
// Not for reading the descriptor or acting on a line; the monitor's loop does both.
#ifndef VELTO_TOOLS_POWER_MONITOR_CONTROL_INPUT_H_
#define VELTO_TOOLS_POWER_MONITOR_CONTROL_INPUT_H_

#include <cstddef>

namespace velto {

// Unread standard input. `buffer[used]` is always a zero byte.
struct ControlInput {
  static constexpr std::size_t kCapacity = 1024;
  char buffer[kCapacity + 1] = {};
  std::size_t used = 0;
};

// What the front of the buffer held.
enum class ControlLine {
  none,           // no complete line; a partial line stays for later
  keepAwakeTrue,  // exactly {"keep_awake":true} and a line feed, now removed
  keepAwakeFalse, // exactly {"keep_awake":false} and a line feed, now removed
  invalid,        // any other complete line, or 1024 bytes with no line feed: stop reading
};

// Takes the first complete line from the front of `input`, removing it when it is a valid
// control line. Answers invalid for a complete line that is neither control line (no
// blanks, carriage returns or empty lines are accepted) and for a full buffer with no
// line feed; the buffer is then left as it was.
[[nodiscard]] ControlLine takeControlLine(ControlInput& input);

}  // namespace velto

#endif  // VELTO_TOOLS_POWER_MONITOR_CONTROL_INPUT_H_
