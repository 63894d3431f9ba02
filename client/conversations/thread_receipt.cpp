/*
 * Builds receipts from loose values or from a map of read marks. Both ways pass through make(), so
 * its checks and the lower-casing of the user id cover the map's entries too.
 */
#include "client/conversations/thread_receipt.h"

#include <utility>

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

ThreadReceipt ThreadReceipt::make(std::string_view userID, std::optional<std::string> readUpTo,
                                  std::optional<std::int64_t> readSeq,
                                  std::optional<std::string> deliveredUpTo,
                                  std::optional<std::int64_t> deliveredSeq) {
  VELTO_PRE(!userID.empty(), "a receipt names its person");
  VELTO_PRE(!readSeq || *readSeq >= 0, "a read watermark is nonnegative");
  VELTO_PRE(!deliveredSeq || *deliveredSeq >= 0, "a delivery watermark is nonnegative");
  return ThreadReceipt{text::lowercased(userID), std::move(readUpTo), readSeq,
                       std::move(deliveredUpTo), deliveredSeq};
}

std::vector<ThreadReceipt> ThreadReceipt::readWatermarks(
    const std::map<std::string, std::string>& readMarks) {
  std::vector<ThreadReceipt> receipts;
  receipts.reserve(readMarks.size());
  for (const auto& [user, message] : readMarks) {
    // Two keys that differ only in case are separate map entries, so "Ann" and "ann" give two
    // receipts that both carry the userID "ann". The delivery side stays unset because a read map
    // says nothing about delivery.
    receipts.push_back(make(user, message, std::nullopt, std::nullopt, std::nullopt));
  }
  return receipts;
}

}  // namespace velto
