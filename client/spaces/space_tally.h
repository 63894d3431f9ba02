// SpaceTally: how much waits and how much is unread in one chat of a space (the space as a
// whole, its main chat or one discussion), with its reader. Shared with the directory.
//
// Not for the rows of a space's counts (space_counts.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_TALLY_H_
#define VELTO_CLIENT_SPACES_SPACE_TALLY_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// The counts of one chat. A value; equality member by member; safe to share between
// threads.
struct SpaceTally {
  // How many items wait for the person there; never negative.
  std::int64_t waiting = 0;
  // How many messages the person has not read; never negative.
  std::int64_t unread = 0;
  // A preview of the latest message.
  std::optional<std::string> preview;
  // When the latest message came.
  std::optional<Date> lastAt;

  // A tally from its values unchanged. Precondition "counts are not negative" is reported
  // when broken; the tally is built all the same.
  [[nodiscard]] static SpaceTally make(std::int64_t waiting, std::int64_t unread,
                                       std::optional<std::string> preview,
                                       std::optional<Date> lastAt);

  // The tally of an object's "waiting" and "unread" (counts: a whole number or a string of
  // digits, else 0), "preview" (text) and "lastAt" (time). A missing or non-object value
  // gives an all-zero tally.
  [[nodiscard]] static SpaceTally read(JSONValueRef json);

  friend bool operator==(const SpaceTally&, const SpaceTally&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_TALLY_H_
