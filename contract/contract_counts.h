// The counts handed to a report closure with each reported violation: how many violations
// at the same place were folded into it and how many went unreported before it.
//
// Not a general counter: every count here saturates at `ContractCounts::most`.
#ifndef VELTO_CONTRACT_CONTRACT_COUNTS_H_
#define VELTO_CONTRACT_CONTRACT_COUNTS_H_

#include <algorithm>
#include <cstdint>
#include <ostream>

namespace velto {

// What a report carries besides the violation. Compared field by field; trivially copyable.
struct ContractCounts {
  // The cap of every count of the violation handling: 1,000,000,000.
  static constexpr std::int64_t most = 1'000'000'000;

  // Further violations at the same place folded into this report.
  std::int64_t repeats = 0;
  // Violations not handed to a report closure since the last report was taken.
  std::int64_t dropped = 0;

  // Zero counts.
  constexpr ContractCounts() = default;
  // Clamps each value into 0 to `most` (-5 gives 0, 2,000,000,000 gives `most`).
  constexpr ContractCounts(std::int64_t repeats, std::int64_t dropped)
      : repeats(clamp(repeats)), dropped(clamp(dropped)) {}

  // `value` clamped into 0 to `most`.
  [[nodiscard]] static constexpr std::int64_t clamp(std::int64_t value) {
    return std::clamp<std::int64_t>(value, 0, most);
  }
  // `a + b` for counts already within 0 to `most`, capped at `most`.
  [[nodiscard]] static constexpr std::int64_t add(std::int64_t a, std::int64_t b) {
    return clamp(clamp(a) + clamp(b));
  }

  friend constexpr bool operator==(const ContractCounts&, const ContractCounts&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ContractCounts& c) {
    return out << "{repeats " << c.repeats << ", dropped " << c.dropped << "}";
  }
};

}  // namespace velto

#endif  // VELTO_CONTRACT_CONTRACT_COUNTS_H_
