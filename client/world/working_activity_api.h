// WorkingActivityAPI: the area of the work board views on the Core server: the activity
// document that the page draws for a time span, and the person's own Velto taking the next
// ready item of the board.
//
// Not the lenses and their words (working_view.h) and not the space board itself
// (client/spaces/).
#ifndef VELTO_CLIENT_WORLD_WORKING_ACTIVITY_API_H_
#define VELTO_CLIENT_WORLD_WORKING_ACTIVITY_API_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/tool_client.h"
#include "client/spaces/board_claim.h"

namespace velto {

// One read of the activity: its observation time exactly as the server wrote it, the
// activity object written as compact JSON (slashes as they are), and the text beside it
// (at most 64,000 characters).
struct WorkingActivityRead {
  std::string observedAt;
  std::string activity;
  std::string text;

  friend bool operator==(const WorkingActivityRead&, const WorkingActivityRead&) = default;
};

// The area of the work board views: made from a tool client (`WorkingActivityAPI{tools}`), or
// handed out by VeltoAPI::workingActivity(). A value, cheap to copy (copies share the token
// provider, the HTTP client and the org scope); safe to share between threads.
struct WorkingActivityAPI {
  // The time spans a read may cover, in order.
  static constexpr std::array<std::string_view, 5> spans{"now", "1d", "7d", "30d", "90d"};
  // The most bytes of the activity document as written.
  static constexpr std::int64_t activityBytes = 4'000'000;

  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The activity of `span` in one space (`spaceID`) or every space, for the time zone `tz`:
  // velto_board_activity, or velto_working_activity when the server does not know the first
  // (VeltoError unknown_tool), at most 5,000,000 bytes, 30 seconds. Preconditions, in order:
  // "a span the read covers", "a space by its id, or every space" (none or a ULID), "an IANA
  // zone" (1 to 64 characters). Throws the VeltoError of the call, and VeltoError unreadable
  // naming velto_board_activity for an answer without an "activity" object of schema
  // "velto.working.activity/1" with a readable "observedAt", without a "text" of at most
  // 64,000 characters, or whose activity is past activityBytes once written.
  [[nodiscard]] WorkingActivityRead read(std::string_view span,
                                         const std::optional<std::string>& spaceID,
                                         const std::string& tz) const;

  // Has the person's own Velto take the next ready item of the board of `spaceID` (none: the
  // person's own space), through velto_board_claim {"spaceId", "run": true}, 30 seconds.
  // Precondition "a space by its id, or Your space" (none or a ULID). Throws as the space
  // board's take-next does.
  [[nodiscard]] BoardClaim takeNext(const std::optional<std::string>& spaceID) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORKING_ACTIVITY_API_H_
