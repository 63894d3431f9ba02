/*
 * Reads a page in two stages: first the envelope and each head, then the rules that span the page,
 * namely distinct ids and a continuation that agrees with the complete flag. A page that fails
 * either stage is thrown away whole.
 */
#include "client/conversations/conversation_history_inventory.h"

#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/velto_error.h"

namespace velto {

ConversationHistoryInventory ConversationHistoryInventory::read(const JSONValue& json) {
  // A list past its bound is refused whole; one element past it is enough to tell.
  const auto conversations = reading::items(json["conversations"], maximumHeads + 1);
  const auto complete = json["complete"].boolValue();
  if (json["schema_version"].intValue() != 1 || json["projection"].string() != "history-v1" ||
      json["conversations"].array() == nullptr || conversations.size() > maximumHeads ||
      !complete) {
    throw VeltoError::unreadable(unreadableInventory);
  }
  ConversationHistoryInventory inventory;
  inventory.heads.reserve(conversations.size());
  for (const JSONValue& item : conversations) {
    inventory.heads.push_back(ConversationHistoryHead::read(item));
  }
  inventory.next = reading::string(json["next"]);
  inventory.through = reading::string(json["through"]);

  // The views point into the heads' own id strings, so inventory.heads must not change while the
  // set is in use. The ids are already lowercased, so letter case cannot hide a duplicate.
  std::set<std::string_view> ids;
  bool distinct = true;
  for (const ConversationHistoryHead& head : inventory.heads) {
    distinct = ids.insert(head.id).second && distinct;
  }
  const bool continues = !inventory.next || (isUUIDString(*inventory.next) && inventory.through);
  const bool through = !inventory.through || isUUIDString(*inventory.through);
  // The two flags must differ: complete with a next, or incomplete without one, makes them equal
  // and is refused.
  if (!distinct || *complete == inventory.next.has_value() || !continues || !through) {
    throw VeltoError::unreadable(unreadableContinuation);
  }
  return inventory;
}

}  // namespace velto
