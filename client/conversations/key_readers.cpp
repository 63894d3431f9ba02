/*
 * Looks up a value that may sit under any of several keys, trying them in the caller's order. A
 * member that is missing or doesn't read as the wanted kind doesn't end the search; the next key
 * gets its turn. Anything but a non-empty object gives no result before a key is tried.
 */
#include "client/conversations/key_readers.h"

#include "client/core/id_checks.h"
#include "client/core/text.h"

namespace velto {

namespace {

// Whether the readers look into `value` at all: a non-empty object.
bool hasMembers(JSONValueRef value) {
  const auto* object = value.object();
  return object != nullptr && !object->empty();
}

}  // namespace

std::optional<std::string> firstText(JSONValueRef value, KeyForms keys) {
  if (!hasMembers(value)) return std::nullopt;
  for (const std::string_view key : keys) {
    if (auto text = JSONValue::readText(value[key])) return text;
  }
  return std::nullopt;
}

JSONValueRef firstValue(JSONValueRef value, KeyForms keys) {
  if (!hasMembers(value)) return {};
  for (const std::string_view key : keys) {
    const JSONValueRef member = value[key];
    // Null counts as absent: with keys a and b, {"a": null, "b": 2} gives 2.
    if (member && !member.isNull()) return member;
  }
  return {};
}

std::optional<std::string> firstUUID(JSONValueRef value, KeyForms keys) {
  if (!hasMembers(value)) return std::nullopt;
  for (const std::string_view key : keys) {
    const auto text = JSONValue::readText(value[key]);
    if (!text) continue;
    // Text that isn't a UUID falls through to the next key.
    if (auto uuid = lowercasedUUID(*text)) return uuid;
  }
  return std::nullopt;
}

std::optional<std::int64_t> firstInt(JSONValueRef value, KeyForms keys) {
  if (!hasMembers(value)) return std::nullopt;
  for (const std::string_view key : keys) {
    if (const auto number = JSONValue::readInt(value[key])) return number;
  }
  return std::nullopt;
}

bool isURLSafeText(std::string_view text) {
  // Checks byte by byte, so any non-ASCII character fails, while empty text passes.
  for (const char c : text) {
    const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
    if (!safe) return false;
  }
  return true;
}

}  // namespace velto
