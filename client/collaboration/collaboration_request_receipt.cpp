/*
 * Checks the schema, request id and text sizes of an answer before copying anything, then fills a
 * receipt whose fields may each stay empty.
 */
#include "client/collaboration/collaboration_request_receipt.h"

#include "client/collaboration/internal/collaboration_reading.h"
#include "client/core/velto_instant.h"

namespace velto {

CollaborationRequestReceipt CollaborationRequestReceipt::read(const JSONValue& json,
                                                              std::string_view requestID) {
  const auto text = json["text"].string();
  const auto reply = json["reply"]["text"].string();
  // A missing schema or id compares unequal and is refused too. The top-level text is required but
  // not kept; a reply without a text string passes.
  if (json["schema"].string() != "velto-collaboration-request/v1" ||
      json["requestId"].string() != requestID || !text || text->size() > 80'000 ||
      (reply && reply->size() > 64'000)) {
    collaboration_internal::unreadable("collaboration request receipt");
  }
  CollaborationRequestReceipt receipt;
  if (const auto state = json["state"].string()) receipt.state = std::string(*state);
  // An empty reply is stored as none, the same as a missing one.
  if (reply && !reply->empty()) receipt.reply = std::string(*reply);
  receipt.expiresAt = VeltoInstant::parse(json["expiresAt"].string());
  return receipt;
}

}  // namespace velto
