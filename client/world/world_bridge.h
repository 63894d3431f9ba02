// WorldBridge: the protocol version and the size limits of the web-page bridges of the world
// map and the work board.
//
// Not the messages themselves (world_page_message.h, world_host_message.h).
#ifndef VELTO_CLIENT_WORLD_WORLD_BRIDGE_H_
#define VELTO_CLIENT_WORLD_WORLD_BRIDGE_H_

#include <cstdint>
#include <string_view>

namespace velto {

// The bridge's constants.
struct WorldBridge {
  // The protocol every page and host message carries as the value of its bridge key.
  static constexpr std::int64_t protocolVersion = 1;
  // Most UTF-8 bytes of one page message the host reads, and of one scene or focus answer
  // message the host sends.
  static constexpr std::int64_t messageBytes = 4'000'000;
  // Most bytes of one world edition document a map read accepts.
  static constexpr std::int64_t editionBytes = 1'500'000;
  // Most bytes of one focus document a focus read accepts.
  static constexpr std::int64_t focusBytes = 1'000'000;
  // Most characters of a page error's words and of the words of the withheld and focus
  // error messages.
  static constexpr std::int64_t words = 300;
  // Most characters of a text that travels beside a drawn document.
  static constexpr std::int64_t textAnswer = 64'000;
  // Most drawn positions in one seen report.
  static constexpr std::int64_t positions = 301;
  // The bridge key of the world map's messages.
  static constexpr std::string_view key = "veltoWorld";
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_BRIDGE_H_
