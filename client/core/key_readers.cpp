/*
 * Looks a member up under several spellings of its key and returns the first one that can be used.
 * Four of the functions loop over the keys themselves, so an unusable member falls through to the
 * next spelling. The other two, firstTextWithin and firstTime, only test the single text that
 * firstText settled on.
 */
#include "client/core/key_readers.h"

#include "client/core/answer_reading.h"
#include "client/core/velto_time.h"

namespace velto {

std::optional<std::string> firstText(JSONValueRef value, KeyForms keys) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  for (const std::string_view key : keys) {
    if (auto text = JSONValue::readText(value[key])) return text;
  }
  return std::nullopt;
}

std::optional<std::string> firstTextWithin(JSONValueRef value, KeyForms keys, std::size_t max) {
  auto text = firstText(value, keys);
  if (!text || !reading::hasCharacters(*text, 1, max)) return std::nullopt;
  return text;
}

JSONValueRef firstValue(JSONValueRef value, KeyForms keys) {
  if (!reading::isFilledObject(value)) return {};
  for (const std::string_view key : keys) {
    const JSONValueRef member = value[key];
    // An explicit null counts as missing, but false, 0 and "" do not: with keys a and b, {"a":
    // null, "b": 0} gives the 0.
    if (member && !member.isNull()) return member;
  }
  return {};
}

std::optional<std::string> firstUUID(JSONValueRef value, KeyForms keys) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  for (const std::string_view key : keys) {
    if (auto uuid = reading::uuid(value[key])) return uuid;
  }
  return std::nullopt;
}

std::optional<std::int64_t> firstInt(JSONValueRef value, KeyForms keys) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  for (const std::string_view key : keys) {
    if (const auto number = JSONValue::readInt(value[key])) return number;
  }
  return std::nullopt;
}

std::optional<Date> firstTime(JSONValueRef value, KeyForms keys) {
  const auto text = firstText(value, keys);
  if (!text) return std::nullopt;
  return VeltoTime::date(*text);
}

}  // namespace velto
