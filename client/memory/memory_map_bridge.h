// MemoryMapBridge and MemoryMapWords: the constants of the bridge between the host and the
// web page that draws the memory map, and the words the host shows around the map.
//
// Not the messages (memory_page_message.h, memory_host_message.h).
#ifndef VELTO_CLIENT_MEMORY_MEMORY_MAP_BRIDGE_H_
#define VELTO_CLIENT_MEMORY_MEMORY_MAP_BRIDGE_H_

#include <cstdint>
#include <string_view>

namespace velto {

// The bridge's constants.
struct MemoryMapBridge {
  // The member that marks a message of this bridge.
  static constexpr std::string_view key = "veltoMemory";
  // The bridge version the host speaks.
  static constexpr std::int64_t protocolVersion = 1;
  // The most characters of words a message may carry.
  static constexpr std::int64_t words = 2000;
  // The most UTF-8 bytes of one message in either direction.
  static constexpr std::int64_t messageBytes = 4'000'000;
};

// The host's words around the map view.
struct MemoryMapWords {
  static constexpr std::string_view unavailable =
      "The map is unavailable right now. Your memory is listed below.";
  static constexpr std::string_view drawing = "Drawing your memory\u2026";
  static constexpr std::string_view spaceDrawing = "Drawing shared memory\u2026";
  static constexpr std::string_view spaceUnavailable =
      "This Space's memory map is unavailable right now.";
  static constexpr std::string_view list = "List";
  static constexpr std::string_view map = "Map";
  static constexpr std::string_view protocolMismatch =
      "This version of Velto can't draw this map. Your memory is listed below.";
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_MAP_BRIDGE_H_
