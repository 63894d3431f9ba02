#include "client/access/access_person.h"

#include <utility>

#include "client/access/internal/access_page_reading.h"

namespace velto {

namespace {

namespace reading = access_page_reading;

constexpr std::size_t kLongestID = 64;
constexpr std::size_t kLongestName = 200;
constexpr std::size_t kLongestEmail = 254;
constexpr std::size_t kLongestHeading = 200;
constexpr std::size_t kLongestLess = 500;

constexpr std::array<std::string_view, 3> kLevelWords{
    "Only what's shared here", "Full computer access", "Space only"};

std::optional<std::string> readEmail(JSONValueRef json) {
  auto email = reading::boundedText(json, "email", kLongestEmail);
  if (!email || email->find('@') == std::string::npos) return std::nullopt;
  return email;
}

}  // namespace

std::string_view words(AccessLevel level) {
  return kLevelWords.at(static_cast<std::size_t>(level));
}

std::optional<AccessPerson> AccessPerson::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = reading::boundedText(json, "id", kLongestID);
  if (!id) return std::nullopt;
  auto name = reading::text(json, "name");
  if (!name) return std::nullopt;
  const auto rawLevel = reading::text(json, "level");
  const auto level = rawLevel ? fromRawValue<AccessLevel>(*rawLevel) : std::nullopt;
  if (!level) return std::nullopt;

  AccessPerson person;
  person.id = std::move(*id);
  person.name = reading::cut(std::move(*name), kLongestName);
  person.email = readEmail(json);
  person.level = *level;
  person.why = reading::text(json, "why");
  for (const JSONValue& element : reading::list(json, "grants", maxGrants)) {
    if (element.object() == nullptr) continue;
    if (auto grantWords = reading::text(element, "words")) {
      person.grants.push_back({std::move(*grantWords), reading::time(element, "expiresAt")});
    }
  }
  person.question = reading::text(json, "question");
  person.under = reading::text(json, "under");
  person.levelName = reading::text(json, "levelName");
  person.levelWords = reading::text(json, "levelWords");
  for (const JSONValue& element : reading::list(json, "customCaps", maxCustomCaps)) {
    if (auto cap = JSONValue::readText(element)) person.customCaps.push_back(std::move(*cap));
  }
  person.treatment = PersonTreatment::read(json["treatment"]);
  person.youGiveHeading = reading::cutText(json, "youGiveHeading", kLongestHeading);
  person.youGive = AccessLine::readList(json["youGive"]);
  person.givesYouHeading = reading::cutText(json, "givesYouHeading", kLongestHeading);
  person.givesYou = AccessLine::readList(json["givesYou"]);
  person.less = reading::cutText(json, "less", kLongestLess);
  person.summary = AccessSummary::read(json["summary"]);
  return person;
}

}  // namespace velto
