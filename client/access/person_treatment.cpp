#include "client/access/person_treatment.h"

#include <utility>

#include "client/access/internal/access_page_reading.h"

namespace velto {

namespace {

namespace reading = access_page_reading;

constexpr std::size_t kChoiceCount = 4;
constexpr std::size_t kLongestQuestion = 300;
constexpr std::size_t kLongestName = 200;
constexpr std::size_t kLongestWords = 1000;
constexpr std::size_t kLongestReach = 40;
constexpr std::size_t kLongestAccount = 254;
constexpr std::size_t kLongestCapsHeading = 200;
constexpr std::size_t kLongestFullAccessWords = 200;
constexpr std::size_t kLongestLimit = 1000;

template <typename E>
std::optional<E> rawMember(JSONValueRef json, std::string_view key) {
  const auto raw = reading::text(json, key);
  if (!raw) return std::nullopt;
  return fromRawValue<E>(*raw);
}

std::optional<PersonTreatment::Choice> readChoice(const JSONValue& json) {
  if (json.object() == nullptr) return std::nullopt;
  const auto id = rawMember<PersonTreatment::ChoiceID>(json, "id");
  if (!id) return std::nullopt;
  auto name = reading::boundedText(json, "name", kLongestName);
  if (!name) return std::nullopt;
  return PersonTreatment::Choice{*id, std::move(*name),
                                 reading::cutTextOrEmpty(json, "words", kLongestWords)};
}

std::optional<PersonTreatment::Ask> readAsk(const JSONValue& json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = reading::boundedText(json, "id", kLongestReach);
  if (!id) return std::nullopt;
  auto label = reading::boundedText(json, "label", kLongestName);
  if (!label) return std::nullopt;
  return PersonTreatment::Ask{std::move(*id), std::move(*label),
                              reading::cutTextOrEmpty(json, "words", kLongestWords)};
}

}  // namespace

std::optional<PersonTreatment::Cap> PersonTreatment::Cap::read(JSONValueRef json) {
  auto reach = reading::boundedText(json, "reach", kLongestReach);
  if (!reach) return std::nullopt;
  auto label = reading::boundedText(json, "label", kLongestName);
  if (!label) return std::nullopt;
  const auto state = rawMember<State>(json, "state");
  if (!state) return std::nullopt;
  return Cap{std::move(*reach),
             std::move(*label),
             reading::flag(json, "on"),
             *state,
             reading::cutText(json, "account", kLongestAccount),
             reading::cutTextOrEmpty(json, "words", kLongestWords)};
}

std::optional<PersonTreatment> PersonTreatment::read(JSONValueRef json) {
  if (!json) return std::nullopt;
  auto question = reading::text(json, "question");
  if (!question) return std::nullopt;
  const JSONValue::Array* listed = json["choices"].array();
  if (listed == nullptr || listed->size() != kChoiceCount) return std::nullopt;
  const auto chosen = rawMember<ChoiceID>(json, "chosen");
  if (!chosen) return std::nullopt;

  PersonTreatment treatment;
  std::array<bool, kChoiceCount> seen{};
  for (const JSONValue& element : *listed) {
    auto choice = readChoice(element);
    if (!choice) continue;
    seen.at(static_cast<std::size_t>(choice->id)) = true;
    treatment.choices.push_back(std::move(*choice));
  }
  if (treatment.choices.size() != kChoiceCount) return std::nullopt;
  for (const bool each : seen) {
    if (!each) return std::nullopt;
  }

  treatment.question = reading::cut(std::move(*question), kLongestQuestion);
  treatment.chosen = *chosen;
  treatment.changed = reading::flag(json, "changed");
  treatment.capsHeading = reading::cutTextOrEmpty(json, "capsHeading", kLongestCapsHeading);
  treatment.capsNote = reading::cutTextOrEmpty(json, "capsNote", kLongestWords);
  for (const JSONValue& element : reading::list(json, "caps", maxCaps)) {
    if (auto cap = Cap::read(element)) treatment.caps.push_back(std::move(*cap));
  }
  reading::keepFirstOfEachID(treatment.caps, [](const Cap& cap) { return cap.reach; });
  for (const JSONValue& element : reading::list(json, "asksEachTime", maxAsks)) {
    if (auto ask = readAsk(element)) treatment.asksEachTime.push_back(std::move(*ask));
  }
  reading::keepFirstOfEachID(treatment.asksEachTime, [](const Ask& ask) { return ask.id; });
  treatment.fullAccessWords =
      reading::cutText(json["fullAccess"], "words", kLongestFullAccessWords);
  for (const JSONValue& element : reading::list(json, "limits", maxLimits)) {
    if (auto limit = JSONValue::readText(element)) {
      treatment.limits.push_back(reading::cut(std::move(*limit), kLongestLimit));
    }
  }
  return treatment;
}

}  // namespace velto
