// WorkingViewsBridge and WorkingID: the constants of the bridge between the host and the web
// page that draws the Work board's views, and the rules of the ids that cross it (spaces,
// items and drill-down levels).
//
// Not the messages (working_page_message.h, working_host_message.h).
#ifndef VELTO_CLIENT_WORLD_WORKING_ID_H_
#define VELTO_CLIENT_WORLD_WORKING_ID_H_

#include <cstdint>
#include <string_view>

namespace velto {

// The bridge's constants.
struct WorkingViewsBridge {
  // The bridge key of every page and host message of the work board.
  static constexpr std::string_view key = "veltoWorking";
  // The value written under the key.
  static constexpr std::int64_t protocolVersion = 1;
  // The most bytes of one scene message to the page.
  static constexpr std::int64_t hostMessageBytes = 5'000'000;
  // The most characters of words in a page error and in a withheld message.
  static constexpr std::int64_t words = 2000;
};

// The id rules. Pure and thread-safe; nothing throws.
struct WorkingID {
  // A ULID (WorldID::ulid).
  [[nodiscard]] static bool space(std::string_view text);
  // A UUID in its 36-character 8-4-4-4-12 form written with 0-9, a-f and "-" only, after an
  // optional leading "context:". Upper-case digits fail.
  [[nodiscard]] static bool item(std::string_view text);
  // At most 120 characters and one of: "day:" and a date's shape (dddd-dd-dd; the values are
  // not checked); "space:" and a ULID; "band:" and a ULID; "band:" and a band reference: one
  // UUID-shaped piece, or two joined by "/" and followed by "/velto", "/session" or "/agent"
  // (UUID-shaped: 36 of 0-9, a-f and "-").
  //   zoom("day:2026-13-40") && !zoom("day:2026/12/18")
  [[nodiscard]] static bool zoom(std::string_view text);
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORKING_ID_H_
