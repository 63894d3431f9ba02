// Decodes arbitrary bytes as JSON; whatever decodes must write and decode back to an equal
// value, and writing that again must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto value = velto::JSONValue::tryParse(input);
  if (!value) return 0;
  const std::string written = value->encoded();  // decoded numbers are always finite
  const auto back = velto::JSONValue::tryParse(written);
  if (!back || !(*back == *value)) std::abort();
  if (back->encoded() != written) std::abort();
  (void)value->camelCasingKeys();
  (void)value->hashValue();
  return 0;
}
