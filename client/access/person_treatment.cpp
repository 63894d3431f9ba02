/*
 * Builds a PersonTreatment from JSON with two degrees of strictness. The question, the chosen way
 * and the four choices decide whether there is a treatment at all, and they are settled before
 * anything else is read. Caps, asks and limits are looser: an entry that does not read is left out
 * and the others stand. Cap::read, readChoice and readAsk each judge a single element and leave it
 * to PersonTreatment::read to decide what a refusal costs.
 */
#include "client/access/person_treatment.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/distinct_ids.h"

namespace velto {

namespace {

constexpr std::size_t kChoiceCount = 4;
constexpr std::size_t kLongestQuestion = 300;
constexpr std::size_t kLongestName = 200;
constexpr std::size_t kLongestWords = 1000;
constexpr std::size_t kLongestReach = 40;
constexpr std::size_t kLongestAccount = 254;
constexpr std::size_t kLongestCapsHeading = 200;
constexpr std::size_t kLongestFullAccessWords = 200;
constexpr std::size_t kLongestLimit = 1000;

// None both for a member that is not text and for a text missing from RawValues<E>. The cost
// depends on the caller: an unknown "chosen" ends the whole read, an unknown "state" loses just
// that cap.
template <typename E>
std::optional<E> rawMember(JSONValueRef json, std::string_view key) {
  const auto raw = JSONValue::readText(json[key]);
  if (!raw) return std::nullopt;
  return fromRawValue<E>(*raw);
}

std::optional<PersonTreatment::Choice> readChoice(const JSONValue& json) {
  if (json.object() == nullptr) return std::nullopt;
  const auto id = rawMember<PersonTreatment::ChoiceID>(json, "id");
  if (!id) return std::nullopt;
  // A name over the bound refuses the choice instead of being cut, and through the count in
  // PersonTreatment::read that refuses the whole treatment.
  auto name = reading::displayText(json["name"], kLongestName);
  if (!name) return std::nullopt;
  return PersonTreatment::Choice{
      *id, std::move(*name), reading::cutDisplayText(json["words"], kLongestWords).value_or("")};
}

std::optional<PersonTreatment::Ask> readAsk(const JSONValue& json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = reading::displayText(json["id"], kLongestReach);
  if (!id) return std::nullopt;
  auto label = reading::displayText(json["label"], kLongestName);
  if (!label) return std::nullopt;
  return PersonTreatment::Ask{std::move(*id), std::move(*label),
                              reading::cutDisplayText(json["words"], kLongestWords).value_or("")};
}

}  // namespace

std::optional<PersonTreatment::Cap> PersonTreatment::Cap::read(JSONValueRef json) {
  auto reach = reading::displayText(json["reach"], kLongestReach);
  if (!reach) return std::nullopt;
  auto label = reading::displayText(json["label"], kLongestName);
  if (!label) return std::nullopt;
  const auto state = rawMember<State>(json, "state");
  if (!state) return std::nullopt;
  return Cap{std::move(*reach),
             std::move(*label),
             reading::flag(json["on"]),
             *state,
             reading::cutDisplayText(json["account"], kLongestAccount),
             reading::cutDisplayText(json["words"], kLongestWords).value_or("")};
}

std::optional<PersonTreatment> PersonTreatment::read(JSONValueRef json) {
  if (!json) return std::nullopt;
  auto question = JSONValue::readText(json["question"]);
  if (!question) return std::nullopt;
  // One past the bound is enough to know the list is too long.
  const auto listed = reading::items(json["choices"], kChoiceCount + 1);
  if (listed.size() != kChoiceCount) return std::nullopt;
  const auto chosen = rawMember<ChoiceID>(json, "chosen");
  if (!chosen) return std::nullopt;

  PersonTreatment treatment;
  // One slot for each ChoiceID, indexed by the enumerator's value, shared = 0 to full = 3. A fifth
  // enumerator needs a larger kChoiceCount, or `at` throws for index 4.
  std::array<bool, kChoiceCount> seen{};
  for (const JSONValue& element : listed) {
    auto choice = readChoice(element);
    // Skipping is not forgiving here: one bad element leaves three choices, and the size check
    // below then gives none.
    if (!choice) continue;
    seen.at(static_cast<std::size_t>(choice->id)) = true;
    treatment.choices.push_back(std::move(*choice));
  }
  if (treatment.choices.size() != kChoiceCount) return std::nullopt;
  // Four choices can still hold a repeat: shared, works, family, family passes the size check but
  // leaves slot 3 unset. With exactly four entries, full slots mean four different ids.
  for (const bool each : seen) {
    if (!each) return std::nullopt;
  }

  treatment.question = reading::cut(std::move(*question), kLongestQuestion);
  treatment.chosen = *chosen;
  treatment.changed = reading::flag(json["changed"]);
  treatment.capsHeading =
      reading::cutDisplayText(json["capsHeading"], kLongestCapsHeading).value_or("");
  treatment.capsNote = reading::cutDisplayText(json["capsNote"], kLongestWords).value_or("");
  for (const JSONValue& element : reading::items(json["caps"], maxCaps)) {
    if (auto cap = Cap::read(element)) treatment.caps.push_back(std::move(*cap));
  }
  // Repeats are dropped after reading, so an entry that fails to read does not use up its reach; a
  // later valid cap with the same reach is still kept.
  keepFirstOfEachID(treatment.caps, [](const Cap& cap) { return cap.reach; });
  for (const JSONValue& element : reading::items(json["asksEachTime"], maxAsks)) {
    if (auto ask = readAsk(element)) treatment.asksEachTime.push_back(std::move(*ask));
  }
  keepFirstOfEachID(treatment.asksEachTime, [](const Ask& ask) { return ask.id; });
  treatment.fullAccessWords =
      reading::cutDisplayText(json["fullAccess"]["words"], kLongestFullAccessWords);
  // Taken by mutable reference so that each text can be moved through the cut into the list.
  for (std::string& limit : reading::displayTexts(json["limits"], maxLimits)) {
    treatment.limits.push_back(reading::cut(std::move(limit), kLongestLimit));
  }
  return treatment;
}

}  // namespace velto
