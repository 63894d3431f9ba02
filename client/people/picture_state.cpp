/*
 * Builds picture states so that none holds a source without a picture: `read` takes the fields out
 * of a JSON object and hands them to `make`, which `none` and `withoutCard` go through too.
 */
#include "client/people/picture_state.h"

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

PictureState PictureState::make(bool set, std::optional<Source> source, bool googleAvailable,
                                bool card) {
  VELTO_PRE(set || !source, "a source only for a picture that is set");
  return PictureState{set, set ? source : std::nullopt, googleAvailable, card};
}

const PictureState& PictureState::none() {
  static const PictureState state = make(false, std::nullopt, false, false);
  return state;
}

PictureState PictureState::withoutCard() const { return make(set, source, googleAvailable, false); }

std::optional<PictureState> PictureState::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  const bool set = reading::flag(json["set"]);
  std::optional<Source> source;
  // A source sent beside an unset picture is skipped, so server data does not break the
  // precondition of `make`.
  if (set) {
    if (const auto text = json["source"].string()) source = fromRawValue<Source>(*text);
  }
  const JSONValueRef snake = json["google_available"];
  // A false "google_available" still wins over a true "googleAvailable".
  const bool google = reading::flag(snake ? snake : json["googleAvailable"]);
  return make(set, source, google, reading::flag(json["card"]));
}

}  // namespace velto
