/*
 * Builds per-person delivery and read times and merges two lists of them into one entry per
 * received user id. Entries from read and make carry lowercased ids, and merging lowercases and
 * sorts its result so the order does not depend on the input order of different ids.
 */
#include "client/conversations/thread_human_receipt.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

using conversations_internal::firstPresent;

namespace {

// The later of two dates; an absent one never wins.
std::optional<Date> later(std::optional<Date> a, std::optional<Date> b) {
  if (!a) return b;
  if (!b) return a;
  return std::max(*a, *b);
}

}  // namespace

ThreadHumanReceipt ThreadHumanReceipt::make(std::string_view userID,
                                            std::optional<Date> deliveredAt,
                                            std::optional<Date> readAt) {
  VELTO_PRE(!userID.empty(), "a human fact names its person");
  return ThreadHumanReceipt{text::lowercased(userID), deliveredAt, readAt};
}

std::optional<ThreadHumanReceipt> ThreadHumanReceipt::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto user = json["userId"].string();
  if (!user) user = json["user_id"].string();
  // The UUID test also rules out an empty id, which make would report.
  if (!user || !isUUIDString(*user)) return std::nullopt;
  return make(*user, reading::time(firstPresent(json, "deliveredAt", "delivered_at")),
              reading::time(firstPresent(json, "readAt", "read_at")));
}

std::optional<std::vector<ThreadHumanReceipt>> ThreadHumanReceipt::merging(
    const std::optional<std::vector<ThreadHumanReceipt>>& first,
    const std::optional<std::vector<ThreadHumanReceipt>>& second) {
  // No list at all differs from an empty one: a single empty list gives an empty result, not none.
  if (!first && !second) return std::nullopt;
  std::vector<ThreadHumanReceipt> merged;
  std::unordered_map<std::string, std::size_t> positions;  // user id as received -> entry
  const auto gather = [&](const std::optional<std::vector<ThreadHumanReceipt>>& list) {
    if (!list) return;
    for (const ThreadHumanReceipt& receipt : *list) {
      VELTO_PRE(!receipt.userID.empty(), "a human fact names its person");
      // The current size is the index a new entry is about to get, so it is taken before
      // push_back. For ids A, B, A the third receipt finds position 0.
      const auto [where, added] = positions.try_emplace(receipt.userID, merged.size());
      if (added) {
        merged.push_back(receipt);
        continue;
      }
      ThreadHumanReceipt& entry = merged[where->second];
      // The two times merge independently, so they may come from different receipts: 10:00 with no
      // read time and 09:00 read at 09:30 give 10:00 and 09:30.
      entry.deliveredAt = later(entry.deliveredAt, receipt.deliveredAt);
      entry.readAt = later(entry.readAt, receipt.readAt);
    }
  };
  gather(first);
  gather(second);
  // Waits until grouping is done, since positions is keyed by ids as received, but precedes the
  // sort, which compares the final spelling.
  for (ThreadHumanReceipt& entry : merged) entry.userID = text::lowercased(entry.userID);
  VELTO_POST(merged.size() == positions.size(), "exact per-person facts merge monotonically");
  std::stable_sort(merged.begin(), merged.end(),
                   [](const auto& a, const auto& b) { return a.userID < b.userID; });
  return merged;
}

}  // namespace velto
