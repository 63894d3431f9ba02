/*
 * Reads an update detail whose action must be known; each version then goes through one shared
 * check that combines a length bound with a small scanner grammar. A version that fails becomes
 * none and leaves the rest of the detail intact.
 */
#include "client/conversations/work_update_detail.h"

#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/text_scanner.h"

namespace velto {

namespace {

// A byte of a build tag: [0-9A-Za-z.-].
bool isBuildTagByte(char byte) {
  return text::isASCIIDigit(byte) || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z') || byte == '.' || byte == '-';
}

// Whether the whole of `text` is "N.N.N" with an optional "+tag".
bool isVersion(std::string_view text) {
  // Each successful step moves the scanner on, so order matters: in "10.0.1+b7" the digits and
  // dots are consumed up to "+", and the tag step takes the rest.
  text::Scanner scan(text);
  if (!(scan.asciiDigits(1) && scan.literal(".") && scan.asciiDigits(1) && scan.literal(".") &&
        scan.asciiDigits(1))) {
    return false;
  }
  if (scan.atEnd()) return true;
  // The last atEnd() refuses what the run could not take, as in "1.2.3+a_b", where the run stops
  // at the underscore.
  return scan.literal("+") && scan.asciiRun(&isBuildTagByte, 1) && scan.atEnd();
}

}  // namespace

std::optional<WorkUpdateDetail> WorkUpdateDetail::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto action = JSONValue::readText(json["action"]);
  if (!action || !conversations_internal::isOneOf(actions, *action)) return std::nullopt;
  return WorkUpdateDetail{std::move(*action), JSONValue::readText(json["component"]),
                          readVersion("observedVersion", json),
                          readVersion("requiredVersion", json),
                          readVersion("publishedVersion", json)};
}

std::optional<std::string> WorkUpdateDetail::readVersion(std::string_view key, JSONValueRef json) {
  auto version = reading::displayText(json[key], maximumVersion);
  if (!version || !isVersion(*version)) return std::nullopt;
  return version;
}

}  // namespace velto
