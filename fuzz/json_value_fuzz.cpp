// Decodes arbitrary bytes as JSON; whatever decodes must write and decode back to an equal
// value, and writing that again must give the same bytes. Rewriting keys while decoding must
// give what rewriting afterwards gives; a copy of any nested value must equal it and stay
// whole once the document is gone; changing a copy of the root must leave the root alone; the
// value repeated through a large document must read as it does alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/core/json_value.h"

namespace {

// Copies of every nested value, each checked against its source.
void checkCopies(const velto::JSONValue& value, int depth) {
  if (depth > 8) return;
  const velto::JSONValue copy = value;
  if (!(copy == value) || copy.encoded() != value.encoded()) std::abort();
  if (const auto* items = value.array()) {
    for (const velto::JSONValue& item : *items) checkCopies(item, depth + 1);
  } else if (const auto* object = value.object()) {
    for (const auto& [key, member] : *object) {
      if (object->find(key) != &member) std::abort();
      checkCopies(member, depth + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto value = velto::JSONValue::tryParse(input);
  if (!value) {
    try {
      (void)velto::JSONValue::parseCamelCasingKeys(input);
      std::abort();  // both roads refuse the same texts
    } catch (const velto::DecodingError&) {
    }
    return 0;
  }
  const std::string written = value->encoded();  // decoded numbers are always finite
  const auto back = velto::JSONValue::tryParse(written);
  if (!back || !(*back == *value)) std::abort();
  if (back->encoded() != written) std::abort();
  if (velto::JSONValue::parseCamelCasingKeys(input).encoded() != value->camelCasingKeys().encoded()) {
    std::abort();
  }
  (void)value->snakeCasingKeys();
  (void)value->hashValue();

  // The same value many times over in a document large enough that its objects are settled
  // by the keys of the ones before: each copy must read as the value alone.
  if (size < 16 * 1024) {
    std::string many = "[";
    while (many.size() < 4096 + 2 * size) {
      if (many.size() > 1) many += ',';
      many += input;
    }
    many += ']';
    // Only a value nested to the limit already may fail one level deeper.
    if (const auto repeated = velto::JSONValue::tryParse(many)) {
      for (const velto::JSONValue& item : *repeated->array()) {
        if (!(item == *value) || item.encoded() != written) std::abort();
      }
    } else if (velto::JSONValue::tryParse("[" + std::string(input) + "]")) {
      std::abort();
    }
  }

  std::optional<velto::JSONValue> nested;
  {
    const velto::JSONValue fresh = velto::JSONValue::parse(input);  // gone at the brace
    if (const auto* items = fresh.array(); items != nullptr && !items->empty()) {
      nested = items->back();
    } else if (const auto* object = fresh.object(); object != nullptr && !object->empty()) {
      nested = object->begin()->value();
    }
  }
  checkCopies(*value, 0);

  velto::JSONValue changed = *value;
  if (auto* object = changed.object()) {
    object->insertOrAssign("\xC3\xA9", 1);
    (*object)["e\xCC\x81"] = 2;  // the same key, decomposed
  } else if (auto* items = changed.array()) {
    items->push_back(nullptr);
  }
  if (value->encoded() != written) std::abort();
  if (nested) {
    const std::string kept = nested->encoded();
    velto::JSONValue moved = std::move(*nested);
    if (moved.encoded() != kept) std::abort();
  }
  return 0;
}
