// PersonTreatment: how the person treats someone on the access page: the question, the four
// ways to choose from, the per-cap switches, what is asked each time and the limits; and
// their readers.
//
// Not the operation that changes it (VeltoAccessAPI::setTreatment, velto_access_api.h).
#ifndef VELTO_CLIENT_ACCESS_PERSON_TREATMENT_H_
#define VELTO_CLIENT_ACCESS_PERSON_TREATMENT_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// How the person treats someone. A value; equality member by member; safe to share between
// threads. Lengths are in characters.
struct PersonTreatment {
  // The four ways the person can treat someone.
  enum class ChoiceID { shared, works, family, full };
  // When full access ends.
  enum class FullAccessEnds { week, untilOff };

  // One of the four ways. Identified by `id`.
  struct Choice {
    ChoiceID id = ChoiceID::shared;
    // 1 to 200 characters.
    std::string name;
    // At most 1,000 characters, possibly empty.
    std::string words;

    friend bool operator==(const Choice&, const Choice&) = default;
  };

  // One cap the person can switch on or off for someone. Identified by its reach.
  struct Cap {
    enum class State { on, off, offered, noAccount };

    // Names the cap: 1 to 40 characters.
    std::string reach;
    // 1 to 200 characters.
    std::string label;
    bool on = false;
    State state = State::off;
    // At most 254 characters.
    std::optional<std::string> account;
    // At most 1,000 characters, possibly empty.
    std::string words;

    [[nodiscard]] const std::string& id() const& noexcept { return reach; }
    const std::string& id() const&& = delete;  // would dangle

    // The cap of an object with a "reach" of at most 40 characters, a "label" of at most
    // 200 and a "state" among the raw values; "on" (a boolean, else false), "account" cut
    // to 254, "words" cut to 1,000 (empty when missing). None otherwise. Never fails.
    [[nodiscard]] static std::optional<Cap> read(JSONValueRef json);

    friend bool operator==(const Cap&, const Cap&) = default;
  };

  // Something the other person's requests are asked about each time. Identified by `id`.
  struct Ask {
    // 1 to 40 characters.
    std::string id;
    // 1 to 200 characters.
    std::string label;
    // At most 1,000 characters, possibly empty.
    std::string words;

    friend bool operator==(const Ask&, const Ask&) = default;
  };

  // The most elements read of "caps", "asksEachTime" and "limits".
  static constexpr std::size_t maxCaps = 20;
  static constexpr std::size_t maxAsks = 10;
  static constexpr std::size_t maxLimits = 60;

  // 1 to 300 characters.
  std::string question;
  // Exactly four, one for each ChoiceID, in the server's order.
  std::vector<Choice> choices;
  ChoiceID chosen = ChoiceID::shared;
  bool changed = false;
  // At most 200 characters, possibly empty.
  std::string capsHeading;
  // At most 1,000 characters, possibly empty.
  std::string capsNote;
  // At most 20, each reach once.
  std::vector<Cap> caps;
  // At most 10, each id once.
  std::vector<Ask> asksEachTime;
  // At most 200 characters.
  std::optional<std::string> fullAccessWords;
  // At most 60, each 1 to 1,000 characters.
  std::vector<std::string> limits;

  // The treatment of an object with a "question", a "chosen" way among the raw values and
  // "choices" of exactly four elements that each read (an "id" among the raw values, a
  // "name" of at most 200 characters, "words" cut to 1,000) with four different ids; none
  // otherwise, and for a missing value. The question is cut to 300; "changed" is a boolean
  // or false; "capsHeading" and "capsNote" are cut to 200 and 1,000 (empty when missing);
  // the first 20 "caps" (each reach once) and the first 10 "asksEachTime" (each id once)
  // that read are kept; "fullAccess"."words" is cut to 200; the texts among the first 60
  // "limits" are kept, each cut to 1,000. Never fails.
  [[nodiscard]] static std::optional<PersonTreatment> read(JSONValueRef json);

  friend bool operator==(const PersonTreatment&, const PersonTreatment&) = default;
};

template <>
struct RawValues<PersonTreatment::ChoiceID> {
  static constexpr std::array values{
      RawCase{PersonTreatment::ChoiceID::shared, "shared"},
      RawCase{PersonTreatment::ChoiceID::works, "works"},
      RawCase{PersonTreatment::ChoiceID::family, "family"},
      RawCase{PersonTreatment::ChoiceID::full, "full"},
  };
};

template <>
struct RawValues<PersonTreatment::FullAccessEnds> {
  static constexpr std::array values{
      RawCase{PersonTreatment::FullAccessEnds::week, "week"},
      RawCase{PersonTreatment::FullAccessEnds::untilOff, "until_off"},
  };
};

template <>
struct RawValues<PersonTreatment::Cap::State> {
  static constexpr std::array values{
      RawCase{PersonTreatment::Cap::State::on, "on"},
      RawCase{PersonTreatment::Cap::State::off, "off"},
      RawCase{PersonTreatment::Cap::State::offered, "offered"},
      RawCase{PersonTreatment::Cap::State::noAccount, "no_account"},
  };
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_PERSON_TREATMENT_H_
