// The shared text and number readers of JSON values that every reader of server answers uses.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "client/core/json_value.h"
#include "client/core/text.h"

namespace velto {

namespace {

// A number that is whole with magnitude below 9e15, as an integer.
std::optional<std::int64_t> wholeNumber(double x) {
  if (!(std::fabs(x) < 9e15)) return std::nullopt;
  // Within the bound the conversion is exact for whole numbers and cuts any fraction off.
  const auto whole = static_cast<std::int64_t>(x);
  if (static_cast<double>(whole) != x) return std::nullopt;
  return whole;
}

}  // namespace

std::optional<std::string> JSONValue::readText(JSONValueRef value) {
  if (!value) return std::nullopt;
  if (const auto text = value->string()) return readText(*text);
  if (const auto number = value->number()) return readText(*number);
  return std::nullopt;
}

std::optional<std::string> JSONValue::readText(std::string_view text) {
  const std::string_view trimmed = text::trimmed(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> JSONValue::readText(double number) {
  const auto whole = wholeNumber(number);
  if (!whole) return std::nullopt;
  return std::to_string(*whole);  // -0.0 became 0 above
}

std::optional<std::int64_t> JSONValue::readInt(JSONValueRef value) {
  if (!value) return std::nullopt;
  if (const auto number = value->number()) return readInt(*number);
  if (const auto text = value->string()) return readInt(*text);
  return std::nullopt;
}

std::optional<std::int64_t> JSONValue::readInt(double number) { return wholeNumber(number); }

std::optional<std::int64_t> JSONValue::readInt(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char* begin = text.data();
  const char* const end = begin + text.size();
  // from_chars takes a "-" but not a "+"; a sign must be followed by a digit either way.
  if (*begin == '+') ++begin;
  const char* digits = (begin != end && *begin == '-') ? begin + 1 : begin;
  if (digits == end) return std::nullopt;
  for (const char* p = digits; p != end; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
  }
  if (begin != text.data() && digits != begin) return std::nullopt;  // "+-1"
  std::int64_t result = 0;
  const auto [where, error] = std::from_chars(begin, end, result);
  if (error != std::errc() || where != end) return std::nullopt;
  return result;
}

}  // namespace velto
