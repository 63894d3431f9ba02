// ThreadReceipt: one person's watermarks in a conversation page: how far they have read and
// how far messages were delivered to them.
//
// Not for the proof that a person's own client showed a message (thread_human_receipt.h) or
// for the stage shown under the viewer's message.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_RECEIPT_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_RECEIPT_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velto {

// One person's watermarks; compared field by field. A plain value, safe to share between
// threads when not modified.
struct ThreadReceipt {
  std::string userID;                        // the person, lower case; never empty
  std::optional<std::string> readUpTo;       // the last message the person read
  std::optional<std::int64_t> readSeq;       // read up to this sequence; never negative
  std::optional<std::string> deliveredUpTo;  // the last message delivered to the person
  std::optional<std::int64_t> deliveredSeq;  // delivered up to this sequence; never negative

  // A receipt with `userID` lower-cased and the rest unchanged. Preconditions, in order: "a
  // receipt names its person" (userID not empty), "a read watermark is nonnegative",
  // "a delivery watermark is nonnegative"; a broken one is reported and the receipt still
  // made.
  [[nodiscard]] static ThreadReceipt make(std::string_view userID,
                                          std::optional<std::string> readUpTo,
                                          std::optional<std::int64_t> readSeq,
                                          std::optional<std::string> deliveredUpTo,
                                          std::optional<std::int64_t> deliveredSeq);

  // One receipt per entry of a read map (user id -> last message read), in the map's
  // order, made as make() makes it with only `readUpTo` set. An empty key is reported and
  // still gives a receipt.
  [[nodiscard]] static std::vector<ThreadReceipt> readWatermarks(
      const std::map<std::string, std::string>& readMarks);

  friend bool operator==(const ThreadReceipt&, const ThreadReceipt&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_RECEIPT_H_
