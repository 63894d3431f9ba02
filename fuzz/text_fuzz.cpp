// Every text function on arbitrary bytes: nothing crashes, and the answers agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velto;
  using fuzz::require;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const std::size_t characters = text::characterCount(input);
  const std::size_t scalars = text::scalarCount(input);
  const std::size_t units = text::utf16Count(input);
  require(characters <= scalars && scalars <= units && scalars <= size);
  bool ascii = true;
  for (const char c : input) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  require(text::isASCII(input) == ascii);
  if (ascii) require(scalars == size && units == size && text::isValidUTF8(input));
  if (size > 0) require(characters > 0);
  // Well-formed exactly when the scalar decoder reads U+FFFD only from U+FFFD's own bytes.
  bool wellFormed = true;
  for (std::size_t offset = 0; offset < size && wellFormed;) {
    const text::DecodedScalar decoded = text::decodeScalar(input, offset);
    wellFormed = decoded.scalar != 0xFFFD || input.substr(offset, 3) == "\xEF\xBF\xBD";
    offset += decoded.length;
  }
  require(text::isValidUTF8(input) == wellFormed);

  // Prefixes are prefixes, grow with the count and add up.
  std::size_t previous = 0;
  for (std::size_t n = 0; n <= characters + 1 && n < 64; ++n) {
    const std::string_view prefix = text::prefixCharacters(input, n);
    require(prefix.data() == input.data() && prefix.size() >= previous);
    require(text::characterCount(prefix) == (n < characters ? n : characters));
    previous = prefix.size();
  }
  require(text::prefixCharacters(input, characters).size() == size);
  require(text::prefixScalars(input, scalars).size() == size);
  const std::size_t half = scalars / 2;
  require(text::scalarCount(text::prefixScalars(input, half)) == half);

  // Trimming gives an inner slice that trims to itself.
  const std::string_view inner = text::trimmed(input);
  require(inner.data() >= input.data() && inner.data() + inner.size() <= input.data() + size);
  require(text::trimmed(inner) == inner);
  if (!inner.empty()) {
    require(!text::isWhiteSpace(text::decodeScalar(inner, 0).scalar));
  }
  require(nonEmptyTrimmed(input).has_value() == !inner.empty());

  // Scalar iteration agrees with the counts.
  std::size_t iterated = 0;
  for (const char32_t scalar : text::Scalars(input)) {
    require(scalar <= 0x10FFFF && !(scalar >= 0xD800 && scalar <= 0xDFFF));
    ++iterated;
  }
  require(iterated == scalars);

  // Normal forms are well-formed, stable and agree with the hash.
  const std::string normal = text::nfc(input);
  require(text::isValidUTF8(normal));
  require(text::nfc(normal) == normal);
  require(text::canonicallyEqual(input, normal));
  require(text::canonicalHash(input) == text::canonicalHash(normal));
  require(text::isValidUTF8(text::uppercased(input)));
  require(text::isValidUTF8(text::lowercased(input)));

  (void)containsSpaceOrControl(input);
  (void)containsNonIDCharacter(input);
  (void)containsNonLowercaseHex(input);
  if (isUUIDString(input)) require(lowercasedUUID(input)->size() == 36);
  return 0;
}
