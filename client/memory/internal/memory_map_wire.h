// The check of a memory map object shared by the map read and MemoryMapRead::fromWire.
// Internal to client/memory.
#ifndef VELTO_CLIENT_MEMORY_INTERNAL_MEMORY_MAP_WIRE_H_
#define VELTO_CLIENT_MEMORY_INTERNAL_MEMORY_MAP_WIRE_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/memory/memory_map_read.h"

namespace velto::memory_internal {

// The read of `map` with `text` kept as given: none unless `map` is a non-empty object whose
// "schema", "revision" and "observedAt" pass MemoryMapRead's rules and which writes to at
// most MemoryMapAPI::mapBytes bytes. Never throws.
[[nodiscard]] std::optional<MemoryMapRead> mapRead(const JSONValue& map, std::string text);

}  // namespace velto::memory_internal

#endif  // VELTO_CLIENT_MEMORY_INTERNAL_MEMORY_MAP_WIRE_H_
