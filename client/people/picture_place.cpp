#include "client/people/picture_place.h"

#include <utility>

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kLongestID = 200;

bool isPlaceID(std::string_view id) {
  const std::size_t count = text::characterCount(id);
  if (count < 1 || count > kLongestID) return false;
  for (const char32_t scalar : text::Scalars(id)) {
    if (text::isWhiteSpace(scalar) || text::isNewline(scalar)) return false;
  }
  return true;
}

}  // namespace

PicturePlace PicturePlace::make(Kind kind, std::string id) {
  VELTO_PRE(isPlaceID(id), "a place by its id");
  return PicturePlace{kind, std::move(id)};
}

}  // namespace velto
