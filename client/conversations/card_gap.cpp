/*
 * Turns the gap entries of a card into CardGap values and decides which links they may open.
 * readList walks the array and numbers the entries, read builds one entry and hands its link to
 * Link::read, and allowed() is the gate on addresses: Link::read drops what it refuses, and the
 * constructor requires that a link passes it. A refused link costs an entry only that link, while
 * missing words cost the whole entry. grant() derives its sentence from the need, app and link.
 */
#include "client/conversations/card_gap.h"

#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/url_parts.h"
#include "contract/check.h"

namespace velto {

using conversations_internal::firstPresent;

namespace {

constexpr std::string_view accessibilityPane =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_"
    "Accessibility";
constexpr std::string_view screenCapturePane =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_"
    "ScreenCapture";
constexpr std::string_view codexThreadPrefix = "rudez://edazeru/";
// Stops after "%2" because the last digit of an escaped slash may be "F" or "f"; allowed() checks
// that digit itself.
constexpr std::string_view codexNewPrefix = "rudez://edazeru/new?path=%2";
constexpr std::string_view settingsPrefix = "x-apple.systempreferences:";

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

bool isAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z');
}

// 8-4-4-4-12 hex digits in any letter case, and nothing else.
bool isHexUUID(std::string_view text) {
  if (text.size() != 36)
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !isHex(text[i]))
      return false;
  }
  return true;
}

// Unreserved characters, "!*()" and "%" escapes, and nothing else.
bool isEncodedPath(std::string_view text) {
  // A plain "/" is not among the marks, so separators further along the path must be escaped too.
  static constexpr std::string_view marks = "._~!*()-";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isAlnum(c) || marks.find(c) != std::string_view::npos)
      continue;
    // The bound keeps both digits inside the text, so an escape cut short, such as a final "%4",
    // is refused.
    if (c == '%' && i + 2 < text.size() && isHex(text[i + 1]) &&
        isHex(text[i + 2])) {
      i += 2;
      continue;
    }
    return false;
  }
  return true;
}

} // namespace

CardGap::CardGap(std::int64_t id, std::string need,
                 std::optional<std::string> machine,
                 std::optional<std::string> deviceID,
                 std::optional<std::string> app, std::string words,
                 std::optional<Link> link)
    : id(id), need(std::move(need)), machine(std::move(machine)),
      deviceID(std::move(deviceID)), app(std::move(app)),
      words(std::move(words)), link(std::move(link)) {
  // The parameters have been moved from by now, so both checks must look at the members through
  // this.
  VELTO_PRE(!this->words.empty(), "a gap has words");
  VELTO_PRE(!this->link || allowed(this->link->url),
            "a link a needs card may open");
}

bool CardGap::allowed(std::string_view text) {
  if (text::characterCount(text) > maximumLinkLength)
    return false;
  if (text == accessibilityPane || text == screenCapturePane)
    return true;
  // Must come before the thread test: this prefix begins with the thread prefix, and such a link
  // would fail there as not being a UUID.
  if (text.starts_with(codexNewPrefix)) {
    const std::string_view rest = text.substr(codexNewPrefix.size());
    if (!rest.empty() && (rest.front() == 'F' || rest.front() == 'f')) {
      return isEncodedPath(rest.substr(1));
    }
    return false;
  }
  if (text.starts_with(codexThreadPrefix)) {
    return isHexUUID(text.substr(codexThreadPrefix.size()));
  }
  return false;
}

// Builds the sentence from the part of the address after "?". Need "computer_use", app "Editor"
// and a pane of "Privacy_Accessibility" give "Editor needs Accessibility". A missing app and the
// two names tested below share one fixed name, and an unknown pane gets the general wording.
std::optional<std::string> CardGap::grant(std::string_view need,
                                          std::optional<std::string_view> app,
                                          std::optional<std::string_view> url) {
  if (need != "computer_use" || !url || !url->starts_with(settingsPrefix))
    return std::nullopt;
  const std::size_t question = url->find('?');
  if (question == std::string_view::npos)
    return std::nullopt;
  const std::string_view pane = url->substr(question + 1);
  const std::string_view appName =
      (!app || *app == "ChatGPT" || *app == "Velto")
          ? std::string_view("Codex Computer Use")
          : *app;
  std::string_view permission = "a macOS permission";
  if (pane == "Privacy_Accessibility")
    permission = "Accessibility";
  if (pane == "Privacy_ScreenCapture")
    permission = "Screen Recording";
  std::string result =
      std::string(appName) + " needs " + std::string(permission);
  VELTO_POST(!result.empty(), "words naming the app");
  return result;
}

// The view points into the link's own string, which outlives the call. Without a link, or with one
// that opens no settings pane, the result is none.
std::optional<std::string> CardGap::grant() const {
  std::optional<std::string_view> url;
  if (link)
    url = link->url;
  return grant(need, app, url);
}

std::optional<CardGap::Link>
CardGap::Link::read(JSONValueRef json, std::optional<std::string> gapDevice) {
  if (!reading::isFilledObject(json))
    return std::nullopt;
  const std::optional<std::string_view> url = json["url"].string();
  if (!url || !allowed(*url))
    return std::nullopt;
  // Every allowed text is plain ASCII with nothing to normalise, so the parsed
  // URL's absolute text is the text as sent.
  if (!URLParts::split(*url) || !allowed(*url))
    return std::nullopt;
  Link link;
  link.url = std::string(*url);
  if (auto label = reading::displayText(json["label"], 80)) {
    link.label = std::move(*label);
  } else {
    link.label =
        url->starts_with("codex:") ? "Open ChatGPT" : "Open System Settings";
  }
  // The link's own device id wins, and the gap's fills in when none can be read.
  link.deviceID = reading::uuid(firstPresent(json, "deviceId", "device_id"));
  if (!link.deviceID)
    link.deviceID = std::move(gapDevice);
  return link;
}

std::optional<CardGap> CardGap::read(JSONValueRef json, std::int64_t index) {
  if (!reading::isFilledObject(json))
    return std::nullopt;
  auto words = reading::displayText(json["words"], 600);
  if (!words)
    return std::nullopt;
  auto deviceID = reading::uuid(firstPresent(json, "deviceId", "device_id"));
  std::optional<Link> link;
  if (const JSONValue::Object *object = json.object();
      object->contains("link")) {
    // Passes a copy of the device id, since the gap still needs its own below.
    link = Link::read(json["link"], deviceID);
  }
  auto need = JSONValue::readText(json["need"]);
  return CardGap(index, need ? std::move(*need) : std::string("unknown"),
                 reading::displayText(json["machine"], 80), std::move(deviceID),
                 reading::displayText(json["app"], 40), std::move(*words),
                 std::move(link));
}

// Ids are positions among the objects of the array, not among the gaps kept. For a good object, a
// string, an object without words and a good object, the ids are 0 and 2. Unreadable objects
// therefore also count towards the limit.
std::vector<CardGap> CardGap::readList(JSONValueRef json) {
  std::vector<CardGap> gaps;
  std::int64_t position = 0;
  for (const JSONValue &item : reading::items(json)) {
    if (item.object() == nullptr)
      continue;
    if (static_cast<std::size_t>(position) >= maximumGaps)
      break;
    if (auto gap = read(item, position))
      gaps.push_back(std::move(*gap));
    ++position;
  }
  VELTO_POST(gaps.size() <= maximumGaps, "at most 32 gaps");
  return gaps;
}

} // namespace velto
