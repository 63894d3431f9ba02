/*
 * Each reader takes display text through the shared toolkit under a length limit, then applies one
 * directory rule and empties the result when the rule fails, so callers see a missing value and a
 * refused one alike as none.
 */
#include "client/directory/directory_fields.h"

#include "client/core/answer_reading.h"
#include "client/directory/directory_row_key.h"

namespace velto::directory_fields {

namespace {

constexpr std::size_t kMaxConversationID = 210;

}  // namespace

std::optional<std::string> rowKey(JSONValueRef value) {
  std::optional<std::string> key = reading::displayText(value, DirectoryRowKey::maxKey);
  if (key && !DirectoryRowKey::isPlaceable(*key)) key.reset();
  return key;
}

std::optional<std::string> archiveKey(JSONValueRef value) {
  std::optional<std::string> key = reading::displayText(value, DirectoryRowKey::maxKey);
  if (key && !DirectoryRowKey::isArchivable(*key)) key.reset();
  return key;
}

std::optional<std::string> conversationID(JSONValueRef value) {
  std::optional<std::string> id = reading::displayText(value, kMaxConversationID);
  // One space anywhere refuses the id as a whole.
  if (id && id->find(' ') != std::string::npos) id.reset();
  return id;
}

}  // namespace velto::directory_fields
