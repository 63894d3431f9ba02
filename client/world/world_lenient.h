// WorldLenient: an answer member that may fail to decode without failing the answer.
//
// Not for members whose failure must fail the answer: those are plain stored-form members.
#ifndef VELTO_CLIENT_WORLD_WORLD_LENIENT_H_
#define VELTO_CLIENT_WORLD_WORLD_LENIENT_H_

#include <exception>
#include <optional>

#include "client/core/stored_form.h"

namespace velto {

// A value of T decoded leniently: none when it did not decode, for any reason. Held as an
// optional member (std::optional<WorldLenient<T>>) it has three states: member absent (key
// missing or null), member present without a value, and a value.
template <typename T>
struct WorldLenient {
  std::optional<T> value;

  friend bool operator==(const WorldLenient&, const WorldLenient&) = default;
};

// Decodes T from the member's value and drops any failure. Never encoded.
template <typename T>
struct StoredCoding<WorldLenient<T>> {
  static WorldLenient<T> decode(const JSONValue& value, StoredPath&) {
    try {
      StoredPath own;
      return WorldLenient<T>{decodeStored<T>(value, own)};
    } catch (const std::exception&) {
      return WorldLenient<T>{};
    }
  }
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_LENIENT_H_
