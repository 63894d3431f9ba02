// HeldAnswer: an answer in a space that waits for the person before it goes out to a guest,
// with the guest's words it answers.
//
// Not the operations that list and decide held answers (SpacesAPI::heldAnswers and
// SpacesAPI::decideAnswer in spaces_api.h, space_decision_operations.cpp).
#ifndef VELTO_CLIENT_SPACES_HELD_ANSWER_H_
#define VELTO_CLIENT_SPACES_HELD_ANSWER_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// One held answer. A value; equality member by member; identified by `id`; safe to share
// between threads.
//
// The members are in the stored order, which differs from the order of make()'s arguments
// (the review flag last there): build one with make() or with designated initializers,
// never positionally.
struct HeldAnswer {
  // The held answer's id; never empty.
  std::string id{};
  // The words of the answer exactly as the server gave them (not trimmed); empty when none.
  std::string text{};
  // Whether the answer waits for a publication review.
  bool publicationReview = false;
  // The name of the guest it answers; "A guest" when the server gives none.
  std::string guest{};
  // The guest's words it answers, unchanged; empty when none.
  std::string answering{};

  // The name of a guest the answer does not name.
  static constexpr std::string_view unnamedGuest = "A guest";

  // A held answer from its values, the review flag last. Precondition "an answer has an
  // id" (`id` not empty) is reported when broken; the value is made all the same.
  [[nodiscard]] static HeldAnswer make(std::string id, std::string text, std::string guest,
                                       std::string answering, bool publicationReview);

  // One element of the "answers" list: an object whose "answerId" gives a text (none
  // otherwise). "text" is kept when it is a string, unchanged; "answers"."author" names the
  // guest and "answers"."text" (a string, unchanged) is what it answers;
  // "publicationReview" is read when it is a boolean.
  [[nodiscard]] static std::optional<HeldAnswer> read(JSONValueRef json);

  friend bool operator==(const HeldAnswer&, const HeldAnswer&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_HELD_ANSWER_H_
