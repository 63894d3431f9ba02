/*
 * Makes a checked read from a parsed map object by testing a few envelope members, then writing
 * the whole object as JSON and measuring it. The tool's answers and maps the host already holds go
 * through the same checks in mapRead. Only fromWire cuts the plain text first; mapRead stores the
 * text it is given.
 */
#include "client/memory/memory_map_read.h"

#include <utility>

#include "client/core/text.h"
#include "client/core/velto_instant.h"
#include "client/memory/internal/memory_map_wire.h"
#include "client/memory/memory_map_api.h"
#include "client/world/world_id.h"

namespace velto {

namespace memory_internal {

std::optional<MemoryMapRead> mapRead(const JSONValue& map, std::string text) {
  const JSONValue::Object* members = map.object();
  if (members == nullptr || members->empty()) return std::nullopt;
  const auto revision = map["revision"].string();
  const auto observedAt = map["observedAt"].string();
  if (map["schema"].string() != MemoryMapRead::schema || !revision || !WorldID::hex64(*revision) ||
      !observedAt || !VeltoInstant::parse(*observedAt)) {
    return std::nullopt;
  }
  std::string written;
  // An object that cannot be written counts as a bad map, which keeps EncodingError from leaving
  // fromWire.
  try {
    written = map.encoded();
  } catch (const EncodingError&) {
    return std::nullopt;
  }
  if (written.size() > static_cast<std::size_t>(MemoryMapAPI::mapBytes)) return std::nullopt;
  return MemoryMapRead{std::string(*revision), std::string(*observedAt), std::move(written),
                       std::move(text)};
}

}  // namespace memory_internal

std::optional<MemoryMapRead> MemoryMapRead::fromWire(const JSONValue::Object& map,
                                                     std::string_view text) {
  return memory_internal::mapRead(JSONValue(map),
                                  std::string(text::prefixCharacters(text, textCharacters)));
}

}  // namespace velto
