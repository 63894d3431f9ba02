#include "client/people/picture_size.h"

#include <cmath>

#include "contract/check.h"

namespace velto {

namespace {

// The widest drawing that takes the small picture, in pixels.
constexpr double kSmallWidth = 128;

}  // namespace

PictureSize pictureSizeForPixels(double width) {
  VELTO_PRE(std::isfinite(width) && width >= 0, "a drawn width is a number of pixels");
  return width <= kSmallWidth ? PictureSize::s : PictureSize::l;
}

}  // namespace velto
