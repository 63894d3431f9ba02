// NoInput: the input of a tool that takes no input. Its stored form is an empty JSON object
// ({}), never null.
//
// Not a general "empty" placeholder for answers; a tool answer without fields is a record of
// its own.
#ifndef VELTO_CLIENT_CORE_NO_INPUT_H_
#define VELTO_CLIENT_CORE_NO_INPUT_H_

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>

namespace velto {

// A record without fields. All values are equal.
struct NoInput {
  friend constexpr bool operator==(NoInput, NoInput) noexcept { return true; }
};

// The field list of NoInput for stored_form.h: no fields, so it encodes as {}.
constexpr std::tuple<> veltoStoredFields(std::type_identity<NoInput>) noexcept { return {}; }

}  // namespace velto

template <>
struct std::hash<velto::NoInput> {
  std::size_t operator()(velto::NoInput) const noexcept { return 0; }
};

#endif  // VELTO_CLIENT_CORE_NO_INPUT_H_
