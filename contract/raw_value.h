// Closed enumerations with raw text values: one table per enumeration and one pair of
// generic helpers, so that no enumeration carries a switch of its own.
//
//   enum class Color { red, green };
//   template <> struct velto::RawValues<Color> {
//     static constexpr std::array values{RawCase{Color::red, "red"}, RawCase{Color::green, "green"}};
//   };
//   rawValue(Color::green) == "green";  fromRawValue<Color>("Green") == std::nullopt
//
#ifndef VELTO_CONTRACT_RAW_VALUE_H_
#define VELTO_CONTRACT_RAW_VALUE_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace velto {

// One case of a raw-value enumeration and its text.
template <typename E>
struct RawCase {
  E value;
  std::string_view raw;
};
template <typename E>
RawCase(E, const char*) -> RawCase<E>;

// Specialise with a `static constexpr std::array values` of `RawCase<E>`, in the
// enumeration's declared order.
template <typename E>
struct RawValues;

// The raw text of `value`; empty for a value outside the table.
template <typename E>
[[nodiscard]] constexpr std::string_view rawValue(E value) {
  const auto& table = RawValues<E>::values;
  const auto index = static_cast<std::size_t>(value);
  if (index < table.size() && table[index].value == value) return table[index].raw;
  for (const auto& c : table) {
    if (c.value == value) return c.raw;
  }
  return {};
}

// The case whose raw text is exactly `text` (case-sensitive), or none.
template <typename E>
[[nodiscard]] constexpr std::optional<E> fromRawValue(std::string_view text) {
  for (const auto& c : RawValues<E>::values) {
    if (c.raw == text) return c.value;
  }
  return std::nullopt;
}

// Every case, in declared order.
template <typename E>
[[nodiscard]] constexpr auto allCases() {
  std::array<E, RawValues<E>::values.size()> cases{};
  for (std::size_t i = 0; i < cases.size(); ++i) cases[i] = RawValues<E>::values[i].value;
  return cases;
}

}  // namespace velto

#endif  // VELTO_CONTRACT_RAW_VALUE_H_
