// The counts beside the person's spaces, and their reader.
#include "client/spaces/space_counts.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

const auto rowID = [](const SpaceCountRow& row) -> const std::string& { return row.id; };

}  // namespace

SpaceCounts SpaceCounts::make(std::int64_t chatWaiting, std::int64_t chatUnread,
                              std::int64_t spacesWaiting, std::int64_t invitations,
                              std::vector<SpaceCountRow> spaces) {
  VELTO_PRE(chatWaiting >= 0 && chatUnread >= 0 && spacesWaiting >= 0 && invitations >= 0,
            "counts are not negative");
  VELTO_PRE(space_reading::idsAreDistinct(spaces, rowID), "each space once");
  return SpaceCounts{chatWaiting, chatUnread, spacesWaiting, invitations, std::move(spaces)};
}

SpaceCounts SpaceCounts::read(JSONValueRef json) {
  if (!json["bySpace"].array()) throw VeltoError::unreadable("velto_space_counts");
  auto rows = reading::records(json["bySpace"], space_reading::listBound, &SpaceCountRow::read);
  space_reading::keepFirstOfEachID(rows, rowID);
  return make(reading::countOrDigits(json["chat"]["waiting"]),
              reading::countOrDigits(json["chat"]["unread"]),
              reading::countOrDigits(json["spaces"]["waiting"]),
              reading::countOrDigits(json["spaces"]["invitations"]), std::move(rows));
}

std::int64_t SpaceCounts::requestsWaiting() const {
  std::int64_t sum = 0;
  for (const auto& row : spaces) sum += row.tally.waiting;
  return sum;
}

}  // namespace velto
