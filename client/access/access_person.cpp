/*
 * Reads one person entry of the access page and gives the words for a level. The id, name and
 * level are settled first, and any of them failing rejects the entry. After that each part is read
 * on its own, through the readers for lines, treatment and summary, and a part that fails is left
 * out without touching the rest.
 */
#include "client/access/access_person.h"

#include <utility>

#include "client/access/internal/access_email.h"
#include "client/core/answer_reading.h"

namespace velto {

namespace {

constexpr std::size_t kLongestID = 64;
constexpr std::size_t kLongestName = 200;
constexpr std::size_t kLongestHeading = 200;
constexpr std::size_t kLongestLess = 500;

// Indexed by the enum's value, so the order must follow AccessLevel: `trusted` is 1 and gives
// "Full computer access". A new level needs its words here in the same place.
constexpr std::array<std::string_view, 3> kLevelWords{
    "Only what's shared here", "Full computer access", "Space only"};

}  // namespace

std::string_view words(AccessLevel level) {
  // at() throws for a value outside the table instead of reading past its end.
  return kLevelWords.at(static_cast<std::size_t>(level));
}

std::optional<AccessPerson> AccessPerson::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = reading::displayText(json["id"], kLongestID);
  if (!id) return std::nullopt;
  auto name = JSONValue::readText(json["name"]);
  if (!name) return std::nullopt;
  const auto rawLevel = JSONValue::readText(json["level"]);
  // An unknown level word rejects the person, so the default `member` is never shown in its place.
  const auto level = rawLevel ? fromRawValue<AccessLevel>(*rawLevel) : std::nullopt;
  if (!level) return std::nullopt;

  AccessPerson person;
  person.id = std::move(*id);
  person.name = reading::cut(std::move(*name), kLongestName);
  person.email = access_internal::emailText(json["email"]);
  person.level = *level;
  person.why = JSONValue::readText(json["why"]);
  // Skipped elements use up the bound too: a grant at position 201 is not read even when earlier
  // ones were unreadable.
  for (const JSONValue& element : reading::items(json["grants"], maxGrants)) {
    if (element.object() == nullptr) continue;
    if (auto grantWords = JSONValue::readText(element["words"])) {
      // An unreadable time keeps the grant, with no expiry set.
      person.grants.push_back({std::move(*grantWords), reading::time(element["expiresAt"])});
    }
  }
  person.question = JSONValue::readText(json["question"]);
  person.under = JSONValue::readText(json["under"]);
  person.levelName = JSONValue::readText(json["levelName"]);
  person.levelWords = JSONValue::readText(json["levelWords"]);
  person.customCaps = reading::displayTexts(json["customCaps"], maxCustomCaps);
  person.treatment = PersonTreatment::read(json["treatment"]);
  person.youGiveHeading = reading::cutDisplayText(json["youGiveHeading"], kLongestHeading);
  person.youGive = AccessLine::readList(json["youGive"]);
  person.givesYouHeading = reading::cutDisplayText(json["givesYouHeading"], kLongestHeading);
  person.givesYou = AccessLine::readList(json["givesYou"]);
  person.less = reading::cutDisplayText(json["less"], kLongestLess);
  person.summary = AccessSummary::read(json["summary"]);
  return person;
}

}  // namespace velto
