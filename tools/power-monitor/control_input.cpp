/*
 * Matches whole lines byte for byte against two fixed texts, one per call, so readControl loops
 * until none or invalid.
 */
#include "tools/power-monitor/control_input.h"

#include <cstring>
#include <string_view>

namespace velto {

ControlLine takeControlLine(ControlInput& input) {
  const void* feed = std::memchr(input.buffer, '\n', input.used);
  if (feed == nullptr) {
    // A full buffer leaves no room for the missing line feed, so waiting could never complete the
    // line.
    return input.used >= ControlInput::kCapacity ? ControlLine::invalid : ControlLine::none;
  }
  const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(feed) - input.buffer);
  const std::string_view line(input.buffer, length);
  ControlLine kind = ControlLine::invalid;
  if (line == "{\"keep_awake\":true}") {
    kind = ControlLine::keepAwakeTrue;
  } else if (line == "{\"keep_awake\":false}") {
    kind = ControlLine::keepAwakeFalse;
  }
  if (kind == ControlLine::invalid) return kind;
  const std::size_t taken = length + 1;
  // The ranges may overlap, hence memmove: a 19-byte true line takes 20, so 25 used bytes leave 5.
  std::memmove(input.buffer, input.buffer + taken, input.used - taken);
  input.used -= taken;
  input.buffer[input.used] = '\0';
  return kind;
}

}  // namespace velto
