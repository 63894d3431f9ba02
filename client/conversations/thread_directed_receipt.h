// ThreadDirectedReceipt: the server's receipt for a message the owner directed to someone:
// its id, the delivery state, when it was read (as the server wrote it), whether a read was
// acknowledged, and the details of the delivery.
//
// Not for reading the receipts; the directed-receipts operation builds them.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_DIRECTED_RECEIPT_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_DIRECTED_RECEIPT_H_

#include <optional>
#include <string>

#include "client/conversations/thread_directed_detail.h"

namespace velto {

// One directed receipt, identified by `id`; compared field by field. A plain value, safe to
// share between threads when not modified.
struct ThreadDirectedReceipt {
  std::string id;                     // the receipt's id as the server names it
  std::optional<std::string> state;   // the delivery state the server reports
  std::optional<std::string> readAt;  // when it was read, as the server wrote it (not parsed)
  bool readAcknowledged = false;      // the server reported a read acknowledgment
  ThreadDirectedDetail detail;        // the details of the delivery

  friend bool operator==(const ThreadDirectedReceipt&, const ThreadDirectedReceipt&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_DIRECTED_RECEIPT_H_
