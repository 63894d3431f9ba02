// Tests on eight bytes of text at once, read as one 64-bit word: for the checks that scan
// URLs and header values for bytes they must not hold, and for finding where a JSON key ends.
#ifndef VELTO_CLIENT_CORE_BYTE_WORDS_H_
#define VELTO_CLIENT_CORE_BYTE_WORDS_H_

#include <cstdint>
#include <cstring>

namespace velto::byte_words {

inline constexpr std::uint64_t kOnes = 0x0101'0101'0101'0101;
inline constexpr std::uint64_t kHighs = 0x8080'8080'8080'8080;

// The eight bytes at `at`, in the machine's byte order.
[[nodiscard]] inline std::uint64_t load(const char* at) noexcept {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The high bits of the bytes of `word` that are below `bound` (1 to 0x80): (w - bound..) & ~w
// has a byte's high bit set when it is below. A borrow can mark more bytes, but only above
// (after, in little-endian order) the least significant one that is below, which is exact.
[[nodiscard]] constexpr std::uint64_t bytesBelow(std::uint64_t word, unsigned bound) noexcept {
  return (word - kOnes * bound) & ~word & kHighs;
}

// Whether a byte of `word` is below `bound` (1 to 0x80).
[[nodiscard]] constexpr bool hasByteBelow(std::uint64_t word, unsigned bound) noexcept {
  return bytesBelow(word, bound) != 0;
}

// Whether a byte of `word` is above `bound` (below 0x80): a byte of 0x80 or more has its high
// bit set already, and one from bound + 1 to 0x7f gets it from the addition. A carry comes only
// out of a byte that is above.
[[nodiscard]] constexpr bool hasByteAbove(std::uint64_t word, unsigned bound) noexcept {
  return (((word + kOnes * (0x7F - bound)) | word) & kHighs) != 0;
}

// The high bits of the bytes of `word` that are `byte`, as bytesBelow marks them: the least
// significant one is exact.
[[nodiscard]] constexpr std::uint64_t bytesEqual(std::uint64_t word, unsigned char byte) noexcept {
  return bytesBelow(word ^ (kOnes * byte), 1);
}

// Whether a byte of `word` is `byte`.
[[nodiscard]] constexpr bool hasByte(std::uint64_t word, unsigned char byte) noexcept {
  return bytesEqual(word, byte) != 0;
}

}  // namespace velto::byte_words

#endif  // VELTO_CLIENT_CORE_BYTE_WORDS_H_
