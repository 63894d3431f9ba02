// The first usable member of a JSON object among a list of key forms ("artifactId",
// "artifact_id"): as text (of any length or within a bound), as a value, as a UUID, as a
// whole number or as a time. Every reader of thread content uses these, and so do the
// readers of delegated work's progress.
//
// Not for lookups where the first present key decides whatever its value
// (client/conversations/internal/json_lookup.h). Pure, thread-safe, never throw; nothing is
// cut for length.
#ifndef VELTO_CLIENT_CORE_KEY_READERS_H_
#define VELTO_CLIENT_CORE_KEY_READERS_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// The keys to try, in order; by custom the camelCase form first, then the snake_case form.
using KeyForms = std::initializer_list<std::string_view>;

// The text of the first key whose member is a string that is not empty once trimmed of
// white space and newlines (the trimmed text), or a whole number below 9e15 in magnitude
// (its decimal digits). None when `value` is not an object, is empty, or no key qualifies.
// Booleans, arrays, objects, null and fractions are never text.
[[nodiscard]] std::optional<std::string> firstText(JSONValueRef value, KeyForms keys);

// firstText when that text has at most `max` characters; none when it has more (later keys
// are not tried).
[[nodiscard]] std::optional<std::string> firstTextWithin(JSONValueRef value, KeyForms keys,
                                                         std::size_t max);

// The member of the first key that is present and not null, of any kind; absent when
// `value` is not an object, is empty, or no key qualifies. Refers into `value`.
[[nodiscard]] JSONValueRef firstValue(JSONValueRef value, KeyForms keys);

// The first key whose member reads as text (firstText's rule) that is a UUID, lowercased.
// A key whose text is not a UUID passes on to the next key.
[[nodiscard]] std::optional<std::string> firstUUID(JSONValueRef value, KeyForms keys);

// The first key whose member JSONValue::readInt reads, as that integer.
[[nodiscard]] std::optional<std::int64_t> firstInt(JSONValueRef value, KeyForms keys);

// The time of the first key's text (firstText's rule): VeltoTime::date of that text; none
// when no key gives text or the text it gives is not a time (later keys are not tried).
[[nodiscard]] std::optional<Date> firstTime(JSONValueRef value, KeyForms keys);

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_KEY_READERS_H_
