// MemoryPerson: a person memory found in the person's work, with their state, contact,
// activity and derived values; the review actions a person takes on one (PersonReview); and
// the answers of velto_person_list (PeopleRead) and velto_person_review (PersonReviewed).
//
// Not the operations that list and review people (MemoryAPI, memory_api.h). A person is read
// leniently field by field; the answers around it strictly, with exact camelCase keys.
#ifndef VELTO_CLIENT_MEMORY_MEMORY_PERSON_H_
#define VELTO_CLIENT_MEMORY_MEMORY_PERSON_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// One remembered person, identified by `id`. A value compared field by field; texts are kept
// as sent, lists in the answer's order.
struct MemoryPerson {
  // The keys of a person object.
  static constexpr std::array<std::string_view, 11> Keys{
      "id",      "name",    "state",     "close",    "removed",        "added",
      "contact", "addresses", "activity", "correspondence", "veltoAccount"};

  std::string id;
  std::optional<std::string> name;
  // The server's state word ("close", "removed", "added", ...).
  std::optional<std::string> state;
  std::optional<bool> close;
  std::optional<bool> removed;
  std::optional<std::string> contact;
  // The string items of "addresses".
  std::optional<std::vector<std::string>> addresses;
  // Weekly activity counts, never negative: one per item of the activity list (0 for an item
  // that is not a whole number below 9e15 in magnitude).
  std::vector<std::int64_t> weekly;
  // How often the person wrote to them; never negative.
  std::optional<std::int64_t> wrote;
  // How often they wrote to the person; never negative.
  std::optional<std::int64_t> theyWrote;
  // "veltoAccount" is present with any value but null.
  bool onVelto = false;
  // "added" is true, or the state is "added".
  bool added = false;

  // `name` trimmed when that leaves something; otherwise `id` as sent.
  [[nodiscard]] std::string title() const;
  // `close` is true, or the state is exactly "close".
  [[nodiscard]] bool isClose() const { return close == true || state == "close"; }
  // `removed` is true, or the state is exactly "removed".
  [[nodiscard]] bool isRemoved() const { return removed == true || state == "removed"; }
  // `contact` when present (even empty); else the first address; else `id` when it holds
  // "@"; else none.
  [[nodiscard]] std::optional<std::string> email() const;
  // The sum of `weekly`, 0 for none; the largest 64-bit integer when the sum would pass it.
  [[nodiscard]] std::int64_t activityTotal() const;

  friend bool operator==(const MemoryPerson&, const MemoryPerson&) = default;
};

// Reads a person: it must be an object with a string "id" (else the answer fails); every
// other key is used only when of the expected kind. "activity" is a list of weekly counts, or
// an object with the list under "weekly" and the counts "outboundCount" and "inboundCount";
// without such an object the counts come from "correspondence". Of each list the first 1,000
// items are read. Never encoded.
template <>
struct StoredCoding<MemoryPerson> {
  static MemoryPerson decode(const JSONValue& value, StoredPath& path);
};

// What the person decides about a remembered person; the raw value is the action sent.
enum class PersonReview { close, notClose, remove, restore };

template <>
struct RawValues<PersonReview> {
  static constexpr std::array values{
      RawCase{PersonReview::close, "close"},
      RawCase{PersonReview::notClose, "not_close"},
      RawCase{PersonReview::remove, "remove"},
      RawCase{PersonReview::restore, "restore"},
  };
};

// The answer of velto_person_list. A value compared field by field.
struct PeopleRead {
  std::vector<MemoryPerson> people;
  friend bool operator==(const PeopleRead&, const PeopleRead&) = default;
};

// Reads "people", a required list of people (its first 1,000 read). Never encoded.
template <>
struct StoredCoding<PeopleRead> {
  static PeopleRead decode(const JSONValue& value, StoredPath& path);
};

// The answer of velto_person_review; the server's values as sent. A value compared field by
// field.
struct PersonReviewed {
  std::optional<bool> recorded;
  std::optional<MemoryPerson> person;
  friend bool operator==(const PersonReviewed&, const PersonReviewed&) = default;
};
VELTO_STORED_FIELDS(PersonReviewed, recorded, person)

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_PERSON_H_
