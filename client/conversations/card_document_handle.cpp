/*
 * Reads a document handle from a JSON text, adding the prefix before the length check, so a bare
 * name may have at most 198 characters.
 */
#include "client/conversations/card_document_handle.h"

#include "client/core/answer_reading.h"

namespace velto {

std::optional<std::string> cardDocumentHandle(JSONValueRef value) {
  auto handle = JSONValue::readText(value);
  if (!handle || handle->find(' ') != std::string::npos) return std::nullopt;
  if (!handle->starts_with("a/")) handle->insert(0, "a/");
  if (!reading::hasCharacters(*handle, 3, 200)) return std::nullopt;
  return handle;
}

}  // namespace velto
