// ThreadHumanReceipt: the proof, for one message and one person, that a human client of
// that person received it or showed it; its wire reader, its stored form and the merge of
// two lists of such proofs.
//
// Not for a page's read watermarks (thread_receipt.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_HUMAN_RECEIPT_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_HUMAN_RECEIPT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One person's facts about one message; compared field by field. Stored as {"userID",
// "deliveredAt"?, "readAt"?}; decoding keeps the values as they are (no lower-casing, no
// checks). A plain value, safe to share between threads when not modified.
struct ThreadHumanReceipt {
  std::string userID;              // the person, lower case; never empty
  std::optional<Date> deliveredAt;  // when a human client of theirs received the message
  std::optional<Date> readAt;       // when a human client of theirs showed it

  // A receipt with `userID` lower-cased and the dates unchanged. Precondition "a human fact
  // names its person" (userID not empty) is reported when broken; the receipt is still made.
  [[nodiscard]] static ThreadHumanReceipt make(std::string_view userID,
                                               std::optional<Date> deliveredAt,
                                               std::optional<Date> readAt);

  // The receipt of a JSON object: the user id is "userId" when a JSON string, else
  // "user_id" when a JSON string, untrimmed, and must be a UUID (any case); each date is the
  // first present of "deliveredAt"/"delivered_at" ("readAt"/"read_at"), read as a time when
  // a string. None without a UUID user id; a date that does not read is only left out.
  [[nodiscard]] static std::optional<ThreadHumanReceipt> read(JSONValueRef json);

  // The two lists joined (`first`'s entries first) into one entry per user id as received
  // (letter case counts, so "A1" and "a1" stay two entries), each with the latest delivered
  // and the latest read date of that id (an absent date never wins), its user id lower-cased,
  // sorted by user id (stable). None when both are none; a none beside a list counts as
  // empty. Each receipt is checked for "a human fact names its person"; postcondition
  // "exact per-person facts merge monotonically".
  [[nodiscard]] static std::optional<std::vector<ThreadHumanReceipt>> merging(
      const std::optional<std::vector<ThreadHumanReceipt>>& first,
      const std::optional<std::vector<ThreadHumanReceipt>>& second);

  friend bool operator==(const ThreadHumanReceipt&, const ThreadHumanReceipt&) = default;
};

VELTO_STORED_FIELDS(ThreadHumanReceipt, userID, deliveredAt, readAt)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_HUMAN_RECEIPT_H_
