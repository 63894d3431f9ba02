#include "client/directory/directory_fields.h"

#include "client/conversations/velto_time.h"
#include "client/core/text.h"
#include "client/directory/directory_row_key.h"
#include "contract/check.h"

namespace velto::directory_fields {

std::optional<std::string> text(JSONValueRef value) { return JSONValue::readText(value); }

std::int64_t count(JSONValueRef value) {
  const std::int64_t read = JSONValue::readInt(value).value_or(0);
  const std::int64_t result = read < 0 ? 0 : read;
  check(ContractKind::postcondition, result >= 0, "a count", "VeltoClient/DirectoryRows",
        __LINE__);
  return result;
}

bool flag(JSONValueRef value, bool fallback) { return value.boolValue().value_or(fallback); }

std::optional<Date> time(JSONValueRef value) {
  const std::optional<std::string_view> raw = value.string();
  if (!raw) return std::nullopt;
  return VeltoTime::date(*raw);
}

bool atMost(const std::string& text, std::size_t max) {
  if (text.size() <= max) return true;
  if (text.size() > 4 * max) return false;
  return text::characterCount(text) <= max;
}

std::optional<std::string> rowKey(JSONValueRef value) {
  std::optional<std::string> key = text(value);
  if (!key || !atMost(*key, DirectoryRowKey::maxKey) || !DirectoryRowKey::isPlaceable(*key)) {
    return std::nullopt;
  }
  return key;
}

std::optional<std::string> archiveKey(JSONValueRef value) {
  std::optional<std::string> key = text(value);
  if (!key || !atMost(*key, DirectoryRowKey::maxKey) || !DirectoryRowKey::isArchivable(*key)) {
    return std::nullopt;
  }
  return key;
}

}  // namespace velto::directory_fields
