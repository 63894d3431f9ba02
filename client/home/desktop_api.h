// DesktopAPI: the record of the area of the desktop summary surface on the Core server. It
// holds the tool client that the area's operations use; each operation is declared here as the
// area adds it and defined in the area's own sources.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_HOME_DESKTOP_API_H_
#define VELTO_CLIENT_HOME_DESKTOP_API_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/tool_client.h"
#include "client/home/desktop_card.h"

namespace velto {

// The area of the desktop summary surface: made from a tool client (`DesktopAPI{tools}`), or
// handed out by VeltoAPI::desktop(). A value, cheap to copy (copies share the token provider,
// the HTTP client and the org scope); safe to share between threads.
struct DesktopAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The cards waiting on the person: velto_card_list with {"state": "waiting",
  // "needsInput": true, "limit": limit} (30 seconds); the readable cards whose state is
  // "waiting", the first of each id, and a total that is the larger of their number and
  // waitingOnYou of "counts". Throws UnexpectedFailure before any request when `limit` is
  // not 1 to 100 ("a page of 1 to 100"), the unreadable VeltoError naming the tool when
  // "cards" is not an array, and the tool client's VeltoError. Defined in
  // desktop_waiting.cpp. Blocks.
  [[nodiscard]] WaitingCards waiting(std::int64_t limit) const;

  // Answers `card` with `option` or `text` (sent unchanged), holding it when `hold`:
  // velto_card_answer (30 seconds), "hold" sent only when true. Returns the answer unread.
  // Throws UnexpectedFailure before any request for a card id that is not 1 to 200
  // characters without a space, an option that is not 1 to 40 characters, or neither an
  // option nor words that are not blank; and the tool client's VeltoError. Blocks.
  [[nodiscard]] JSONValue answer(std::string_view card, std::optional<std::string_view> option,
                                 std::optional<std::string_view> text, bool hold) const;

  // How many things wait on the person in a card answer's `counts`: "waitingOnYou" when it
  // is a whole number, if 0 to 1,000,000, else none; only when it is missing or not a whole
  // number, "needsYou" the same way. None without either or for counts that are no object.
  [[nodiscard]] static std::optional<std::int64_t> waitingOnYou(JSONValueRef counts);
};

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_DESKTOP_API_H_
