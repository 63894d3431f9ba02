// Ids of the person's world map and of the work board: the validators that say whether a text
// is a well-formed identifier of one kind. Every id that crosses the web-page bridges passes
// one of these; the world reads and the host-message builders state them as rules.
//
// Not for making ids, and not for the ids of filing (world_filing_id.h).
#ifndef VELTO_CLIENT_WORLD_WORLD_ID_H_
#define VELTO_CLIENT_WORLD_WORLD_ID_H_

#include <cstddef>
#include <string_view>

namespace velto {

// The rules of world ids. A character is a character as a person sees it; a letter, digit or
// punctuation character of a rule is one ASCII scalar, so any character outside ASCII (and a
// CR LF pair) fails every character rule. Pure and thread-safe; nothing throws.
struct WorldID {
  // Whether `text` (a whole text or a slice of one) is a ULID: exactly 26 characters, each
  // a digit 0-9 or an upper-case letter A-Z other than I, L, O and U. Lower case fails;
  // the first character is not limited further.
  [[nodiscard]] static constexpr bool ulid(std::string_view text) {
    if (text.size() != 26) return false;
    for (const char c : text) {
      const bool digit = c >= '0' && c <= '9';
      const bool letter = c >= 'A' && c <= 'Z' && c != 'I' && c != 'L' && c != 'O' && c != 'U';
      if (!digit && !letter) return false;
    }
    return true;
  }

  // Whether `text` begins with `prefix` and the rest (the tail) has 1 to `limit` characters,
  // each an ASCII letter, an ASCII digit or one of `extra`. Precondition "a bounded tail"
  // (limit > 0), reported only.
  [[nodiscard]] static bool boundedTail(std::string_view text, std::string_view prefix,
                                        std::size_t limit, std::string_view extra);

  // Exactly 36 bytes, each 0-9, a-f or "-", wherever the hyphens stand: the shape of a
  // lower-case UUID, not parsed.
  [[nodiscard]] static bool uuidShaped(std::string_view text);

  // Exactly 64 bytes, each 0-9 or a-f (lower case only): revisions of editions, scenes and
  // layouts.
  [[nodiscard]] static bool hex64(std::string_view text);
  // A link inside the app's own site: at most 500 characters, one leading "/" (not "//" nor
  // "/\"), no backslash and no control character anywhere (a tab, a line feed or a carriage
  // return among them: browsers drop those from a URL, so "/\t/x" would open another site).
  [[nodiscard]] static bool sameSitePath(std::string_view text);
  // 1 to 160 characters, each a letter, a digit or one of "._:-" (no prefix).
  [[nodiscard]] static bool conversation(std::string_view text);
  // "project:" and a tail of 1 to 200 of letters, digits and "._:-".
  [[nodiscard]] static bool project(std::string_view text);
  // "person:" and a tail of 1 to 120 of letters, digits and "._:-".
  [[nodiscard]] static bool person(std::string_view text);
  // "user:" and a tail of 1 to 64 of letters, digits and "._-" (no colon).
  [[nodiscard]] static bool user(std::string_view text);
  // "agent:" and a tail of 1 to 120 of letters, digits and "._:-".
  [[nodiscard]] static bool agent(std::string_view text);
  // "machine:" and a tail of 1 to 120 of letters, digits and "._:-".
  [[nodiscard]] static bool machine(std::string_view text);
  // "cap:" and a tail of 1 to 120 of letters, digits and "._:-".
  [[nodiscard]] static bool cap(std::string_view text);
  // "coast:" and a tail of 1 to 120 of lower-case letters, digits, "." and "-".
  [[nodiscard]] static bool coast(std::string_view text);
  // "space:" and a ULID.
  [[nodiscard]] static bool space(std::string_view text);
  // "card:", "question:" or "grant:" and a tail of 1 to 160 of letters, digits and "._:-".
  [[nodiscard]] static bool wait(std::string_view text);
  // "mooring:shared", or "mooring:" and a machine id.
  [[nodiscard]] static bool mooring(std::string_view text);
  // "a/" or "o/" and a tail of 1 to 200 of letters, digits and "._:/-": an original.
  [[nodiscard]] static bool handle(std::string_view text);
  // What the map can focus: "capital", or a project, space, person, user, agent, machine,
  // coast or mooring id.
  [[nodiscard]] static bool subject(std::string_view text);
  // What the map can select: a subject, a cap or a wait.
  [[nodiscard]] static bool selection(std::string_view text);
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_ID_H_
