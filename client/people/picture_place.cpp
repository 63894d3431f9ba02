/*
 * Builds a place after checking its id for length and white space.
 */
#include "client/people/picture_place.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kLongestID = 200;

bool isPlaceID(std::string_view id) {
  return reading::hasCharacters(id, 1, kLongestID) && !reading::holdsWhiteSpace(id);
}

}  // namespace

PicturePlace PicturePlace::make(Kind kind, std::string id) {
  // The check reads `id`, so it comes before the move below.
  VELTO_PRE(isPlaceID(id), "a place by its id");
  return PicturePlace{kind, std::move(id)};
}

}  // namespace velto
