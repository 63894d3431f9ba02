// CardQuieter: an offer on a card to make a kind of notice quieter (quieter, or keep as it
// is); and QuieterAnswer, the answers to it.
//
// Not the operation that sends the answer (the chat card operations).
#ifndef VELTO_CLIENT_AGENTS_CARD_QUIETER_H_
#define VELTO_CLIENT_AGENTS_CARD_QUIETER_H_

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// An answer to a quieter offer; outcome() gives the words after it is given.
enum class QuieterAnswer { quieter, keep };

template <>
struct RawValues<QuieterAnswer> {
  static constexpr std::array values{RawCase{QuieterAnswer::quieter, "quieter"},
                                     RawCase{QuieterAnswer::keep, "keep"}};
};

// "Made quieter: mentions only" or "Kept".
[[nodiscard]] std::string_view outcome(QuieterAnswer answer);

// An offer to make something quieter. A value; equality member by member; safe to share
// between threads.
struct CardQuieter {
  // The answers offered, in declared order; never empty.
  std::vector<QuieterAnswer> answers;

  // The offer of a card of kind "quieter_offer" ("kind", else "type") whose source is not
  // "edge" or "velto", with a "title" that reads as text and at least one answer among its
  // options and actions; none otherwise.
  [[nodiscard]] static std::optional<CardQuieter> read(JSONValueRef card);

  friend bool operator==(const CardQuieter&, const CardQuieter&) = default;
};

VELTO_STORED_FIELDS(CardQuieter, answers)

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_CARD_QUIETER_H_
