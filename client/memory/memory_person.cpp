/*
 * Reads remembered people from a server answer and derives a title, an email and an activity total
 * for each. The list decoder requires "people" and has each item read by the person decoder, which
 * insists only on the id and leaves other unusable fields empty or at their defaults. The derived
 * values are computed from the fields at each call, so nothing needs refreshing after a field
 * changes.
 */
#include "client/memory/memory_person.h"

#include <limits>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/memory/internal/memory_reading.h"

namespace velto {

namespace {

using memory_internal::listBound;

// A count of an activity: a whole number below 9e15 in magnitude, raised to 0 when negative.
std::optional<std::int64_t> activityCount(JSONValueRef value) {
  const auto count = value.intValue();
  if (!count) return std::nullopt;
  // The floor at 0 is what the overflow test in activityTotal rests on.
  return *count < 0 ? 0 : *count;
}

// The weekly counts of "activity": the list itself, or the list under "weekly" of an object.
std::vector<std::int64_t> weeklyCounts(JSONValueRef activity) {
  JSONValueRef list = activity;
  if (activity.array() == nullptr) list = activity["weekly"];
  std::vector<std::int64_t> weekly;
  for (const JSONValue& item : reading::items(list, listBound)) {
    // An unusable item still takes its place, so later weeks do not shift: [4, "x", 2] gives 4, 0,
    // 2.
    weekly.push_back(activityCount(item).value_or(0));
  }
  return weekly;
}

}  // namespace

std::string MemoryPerson::title() const {
  if (name) {
    const std::string_view trimmed = text::trimmed(*name);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return id;
}

std::optional<std::string> MemoryPerson::email() const {
  if (contact) return contact;
  // The list can be present yet empty, and front() on an empty vector is undefined.
  if (addresses && !addresses->empty()) return addresses->front();
  if (id.find('@') != std::string::npos) return id;
  return std::nullopt;
}

std::int64_t MemoryPerson::activityTotal() const {
  // Comparing with the room left keeps the test itself from overflowing: when total is most - 5, a
  // count of 5 still fits and a count of 6 returns most.
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  std::int64_t total = 0;
  for (const std::int64_t count : weekly) {
    // Counts are never negative, so only the upper end can be passed.
    if (count > most - total) return most;
    total += count;
  }
  return total;
}

MemoryPerson StoredCoding<MemoryPerson>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  MemoryPerson person;
  person.id = keys.required<std::string>("id");
  person.name = reading::string(value["name"]);
  person.state = reading::string(value["state"]);
  person.close = value["close"].boolValue();
  person.removed = value["removed"].boolValue();
  person.contact = reading::string(value["contact"]);
  // Keeps "no list" apart from "empty list": a value of another kind leaves addresses unset, while
  // [] sets an empty vector.
  if (value["addresses"].array() != nullptr) {
    person.addresses = reading::records(value["addresses"], listBound, [](const JSONValue& item) {
      return reading::string(item);
    });
  }
  const JSONValueRef activity = value["activity"];
  person.weekly = weeklyCounts(activity);
  // An activity object is chosen even when it lacks the counts: with {"weekly": [1]} both counts
  // stay unset, whatever "correspondence" holds.
  const JSONValueRef counts =
      activity.object() != nullptr ? activity : value["correspondence"];
  if (counts.object() != nullptr) {
    person.wrote = activityCount(counts["outboundCount"]);
    person.theyWrote = activityCount(counts["inboundCount"]);
  }
  const JSONValueRef account = value["veltoAccount"];
  person.onVelto = account && !account.isNull();
  // Uses the state read above, so it must come after it. An "added" of false does not override a
  // state of "added".
  person.added = value["added"].boolValue() == true || person.state == "added";
  return person;
}

PeopleRead StoredCoding<PeopleRead>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  return PeopleRead{keys.list<MemoryPerson>("people", listBound)};
}

}  // namespace velto
