// The handle of the document a card points to (Card.documentHandle): "a/" followed by the
// document's name.
//
// Not for opening the document.
#ifndef VELTO_CLIENT_CONVERSATIONS_CARD_DOCUMENT_HANDLE_H_
#define VELTO_CLIENT_CONVERSATIONS_CARD_DOCUMENT_HANDLE_H_

#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// The display text of `value` with "a/" put in front unless it starts so, kept when it has
// 3 to 200 characters; none without text or when the text holds a space (U+0020).
//   cardDocumentHandle("notes") == "a/notes";  cardDocumentHandle("a/") == none
[[nodiscard]] std::optional<std::string> cardDocumentHandle(JSONValueRef value);

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CARD_DOCUMENT_HANDLE_H_
