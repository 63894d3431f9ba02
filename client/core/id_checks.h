// The shared checks of ids and free text that every area applies before it sends an id or
// after it reads one: Core ids (UUIDs), id-like keys and handles, hexadecimal revisions,
// and texts that must hold no white space or control characters.
//
// Not for parsing ids into values, nor for the per-area id rules (SpacesAPI::isID,
// AgentsAPI::isRef, WorldID::ulid live with their types). Pure, thread-safe, never throw.
#ifndef VELTO_CLIENT_CORE_ID_CHECKS_H_
#define VELTO_CLIENT_CORE_ID_CHECKS_H_

#include <optional>
#include <string>
#include <string_view>

namespace velto {

// Whether `text` is a UUID in its 36-character textual form: hexadecimal digits in groups
// of 8-4-4-4-12 separated by hyphens, letters in either case, nothing before or after
// (no braces, no spaces).
[[nodiscard]] bool isUUIDString(std::string_view text);

// `text` unchanged (case kept) when it is a UUID (isUUIDString), else none.
[[nodiscard]] std::optional<std::string> uuidStringOrNil(std::string_view text);

// `text` in lower case when it is a UUID (isUUIDString), else none. Core ids are compared
// and sent in this form.
[[nodiscard]] std::optional<std::string> lowercasedUUID(std::string_view text);

// `text` without white space and newlines at either end; none when nothing is left.
[[nodiscard]] std::optional<std::string> nonEmptyTrimmed(std::string_view text);

// Whether any byte of `text` is not an ASCII letter, digit, "-" or "_". False for the
// empty text; callers negate it to accept keys and handles.
[[nodiscard]] bool containsNonIDCharacter(std::string_view text);

// Whether `text` holds a Unicode scalar other than an ASCII letter, digit, "_" or "-". The
// same answer as containsNonIDCharacter: every scalar outside ASCII has a byte outside it.
// False for the empty text.
[[nodiscard]] inline bool hasNonIDScalar(std::string_view text) {
  return containsNonIDCharacter(text);
}

// Whether any byte of `text` is outside "0"-"9" and "a"-"f". False for the empty text;
// callers check the length first (64 for revisions and SHA-256 digests).
[[nodiscard]] bool containsNonLowercaseHex(std::string_view text);

// Whether any scalar of `text` is in general category Zs, Zl, Zp, Cc or Cf: white space,
// a newline, a control or a format character (such as U+200B). False for the empty text.
// Ill-formed bytes read as U+FFFD, which is none of these.
[[nodiscard]] bool containsSpaceOrControl(std::string_view text);

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_ID_CHECKS_H_
