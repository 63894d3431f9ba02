// MemoryMapRead: one checked read of the memory map: its revision, when Core observed the
// memory it shows, the map object as JSON text for the page, and the memory as plain text
// for the list view. The client checks the map's envelope and never interprets the rest.
//
// Not the read itself (MemoryMapAPI::read, memory_map_api.h) and not the page bridge
// (memory_host_message.h).
#ifndef VELTO_CLIENT_MEMORY_MEMORY_MAP_READ_H_
#define VELTO_CLIENT_MEMORY_MEMORY_MAP_READ_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// A read of the map. An immutable value; equality member by member.
struct MemoryMapRead {
  // The schema every map object names.
  static constexpr std::string_view schema = "velto.memory.map/1";
  // The most characters of the plain text.
  static constexpr std::size_t textCharacters = 64'000;

  std::string revision;    // 64 lower-case hexadecimal characters
  std::string observedAt;  // as Core wrote it; always a Core time
  std::string map;         // the map object as UTF-8 JSON, "/" unescaped, <= 3,000,000 bytes
  std::string text;        // at most 64,000 characters

  // The read of a map object the host already holds, with its plain text cut to 64,000
  // characters. None for an empty object, a "schema" other than "velto.memory.map/1", a
  // "revision" that is not 64 lower-case hexadecimal characters, an "observedAt" that is not
  // a Core time, and a map that cannot be written or is longer than 3,000,000 bytes once
  // written. Never throws.
  [[nodiscard]] static std::optional<MemoryMapRead> fromWire(const JSONValue::Object& map,
                                                             std::string_view text);

  friend bool operator==(const MemoryMapRead&, const MemoryMapRead&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_MAP_READ_H_
