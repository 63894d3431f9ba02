// AgentMarks: the pieces of an agent's avatar mark: initials from a name, one of six grounds
// from an id, and a face accepted only when it is exactly one emoji.
//
// Not the drawing of a mark (the host app chooses colours and pictures) and not the face
// operation of the agents page.
#ifndef VELTO_CLIENT_AGENTS_AGENT_MARKS_H_
#define VELTO_CLIENT_AGENTS_AGENT_MARKS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

// Pure functions; no state; safe on any thread; never throw.
struct AgentMarks {
  // One or two capital letters from `name`, or "?" when it has no word. Words are split at
  // white space and at "@", ".", "_", "-" and U+00B7 (and what is canonically equivalent to
  // them, such as U+0387); one word gives its first character, more give the first
  // characters of the first and the last word. Each letter becomes the first character of
  // its full upper case ("ß" gives "S"; a digit or an emoji stays).
  //   initials("ada king lovelace") == "AL";  initials("mary-jane_doe") == "MD"
  [[nodiscard]] static std::string initials(std::string_view name);

  // One of the grounds 0 to 5 for `id`: the sum of the values of the characters of the
  // lower-cased id that are single ASCII hexadecimal digits, modulo 6. Every other
  // character adds 0 (fullwidth digits, "a" with a combining accent). A missing id is "".
  //   ground("abc") == 3;  ground("10") == 1;  ground("zz") == 0
  [[nodiscard]] static std::int64_t ground(std::optional<std::string_view> id);

  // The face `face` trimmed of white space and newlines, when it is exactly one character of
  // at most 16 scalars of which one has Emoji_Presentation or is U+20E3, U+FE0F or a
  // regional indicator; else none. Nothing is altered beyond the trimming.
  [[nodiscard]] static std::optional<std::string> emoji(std::optional<std::string_view> face);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_MARKS_H_
