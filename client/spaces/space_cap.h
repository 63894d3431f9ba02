// SpaceCap: one cap in a space as the space's detail shows it, and SpaceCapMade, what came
// of making a cap from a draft version; with their readers.
//
// Not for bringing caps into a space, nor for the person's own caps.
#ifndef VELTO_CLIENT_SPACES_SPACE_CAP_H_
#define VELTO_CLIENT_SPACES_SPACE_CAP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/spaces/space_person_ref.h"

namespace velto {

// One cap in a space. A value; equality member by member; identified by `id`.
struct SpaceCap {
  std::string id;
  // Never empty; "A cap" when the answer gives none.
  std::string title;
  std::optional<std::string> label;
  // Who brought the cap in; named by "from" or "Someone" when the answer names nobody.
  SpacePersonRef broughtBy;
  bool yours = false;
  bool canRemove = false;
  // "active" when the answer gives none.
  std::string state;
  bool live = true;
  bool low = false;
  // Never negative.
  std::optional<std::int64_t> turnsLeft;
  std::optional<Date> expiresAt;
  std::optional<std::string> problem;
  // The person the cap was given to, and until when.
  std::optional<SpacePersonRef> givenTo;
  std::optional<Date> givenUntil;
  bool supportsProgramCalls = true;
  // Open to calls ("publicOk").
  bool callable = false;
  // Titles of what uses the cap, in answer order.
  std::vector<std::string> usedBy;
  bool guestsOk = false;
  bool mayChangeGuests = false;

  // A cap from its values. Preconditions "a cap has an id and a title" and "turns left are
  // not negative" are reported when broken; the cap is built all the same.
  [[nodiscard]] static SpaceCap make(SpaceCap fields);

  // One cap: the identifier "capId" is required; texts, flags and times default as the
  // fields say; "for" (an object) names the person it was given to.
  [[nodiscard]] static std::optional<SpaceCap> read(JSONValueRef json);

  friend bool operator==(const SpaceCap&, const SpaceCap&) = default;
};

// What came of making a cap. A value; equality member by member.
struct SpaceCapMade {
  // What came of the request, in the server's word; never empty.
  std::string status;
  std::optional<std::string> capID;
  // A message or reason to show.
  std::optional<std::string> message;

  // The outcome from its values unchanged. Precondition "what came of it" (`status` not
  // empty) is reported when broken; the value is built all the same.
  [[nodiscard]] static SpaceCapMade make(std::string status, std::optional<std::string> capID,
                                         std::optional<std::string> message);

  // The answer of velto_make_cap: the text "status" is required; "cap"."capId"; "message",
  // else "reason".
  [[nodiscard]] static std::optional<SpaceCapMade> read(JSONValueRef json);

  friend bool operator==(const SpaceCapMade&, const SpaceCapMade&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_CAP_H_
