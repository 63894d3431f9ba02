// PictureState: the state of the signed-in person's own picture (whether there is one and
// where it came from, whether the server offers the Google picture, whether the picture card
// is to be offered), and its reader.
//
// Not for the picture itself (person_picture.h) or the answer about the person (my_picture.h).
#ifndef VELTO_CLIENT_PEOPLE_PICTURE_STATE_H_
#define VELTO_CLIENT_PEOPLE_PICTURE_STATE_H_

#include <array>
#include <optional>

#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// One state; equal when all four fields are equal; not hashable. A plain value.
struct PictureState {
  // Where a picture came from. Raw values "upload", "google", "microsoft".
  enum class Source { upload, google, microsoft };

  bool set = false;              // the person has a picture
  std::optional<Source> source;  // always none when `set` is false
  bool googleAvailable = false;  // the server offers the picture of the Google account
  bool card = false;             // the picture card is to be offered

  // The state with `source` only when `set`. Precondition "a source only for a picture
  // that is set" is reported when a source comes with `set` false; the source is dropped.
  [[nodiscard]] static PictureState make(bool set, std::optional<Source> source,
                                         bool googleAvailable, bool card);

  // (not set, no source, no Google, no card), made once on first use.
  [[nodiscard]] static const PictureState& none();

  // The same state with `card` false.
  [[nodiscard]] PictureState withoutCard() const;

  // The state of a JSON object: "set" only when the literal true; "source" (exact raw
  // value) only when set; "google_available", or "googleAvailable" only when the former is
  // missing, true only for the literal true; "card" likewise. None for anything but an
  // object.
  [[nodiscard]] static std::optional<PictureState> read(JSONValueRef json);

  friend bool operator==(const PictureState&, const PictureState&) = default;
};

template <>
struct RawValues<PictureState::Source> {
  static constexpr std::array values{RawCase{PictureState::Source::upload, "upload"},
                                     RawCase{PictureState::Source::google, "google"},
                                     RawCase{PictureState::Source::microsoft, "microsoft"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_PICTURE_STATE_H_
