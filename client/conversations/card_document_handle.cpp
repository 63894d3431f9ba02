#include "client/conversations/card_document_handle.h"

#include "client/core/text.h"

namespace velto {

std::optional<std::string> cardDocumentHandle(JSONValueRef value) {
  auto handle = JSONValue::readText(value);
  if (!handle || handle->find(' ') != std::string::npos) return std::nullopt;
  if (!handle->starts_with("a/")) handle->insert(0, "a/");
  const std::size_t length = text::characterCount(*handle);
  if (length < 3 || length > 200) return std::nullopt;
  return handle;
}

}  // namespace velto
