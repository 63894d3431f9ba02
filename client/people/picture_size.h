// PictureSize: the two size classes in which a person's picture is fetched, and the choice
// of one for a drawn width.
//
// Not for decoding or scaling images.
#ifndef VELTO_CLIENT_PEOPLE_PICTURE_SIZE_H_
#define VELTO_CLIENT_PEOPLE_PICTURE_SIZE_H_

#include <array>

#include "contract/raw_value.h"

namespace velto {

// `s` for a drawn width of at most 128 pixels, `l` for any wider one. Raw values "s" and
// "l"; every case in order: allCases<PictureSize>().
enum class PictureSize { s, l };

template <>
struct RawValues<PictureSize> {
  static constexpr std::array values{RawCase{PictureSize::s, "s"}, RawCase{PictureSize::l, "l"}};
};

// The size for a drawn width in pixels: `s` up to 128, else `l`; `l` for a width that is
// not a number. Precondition "a drawn width is a number of pixels" (finite and not below
// zero; -0 counts as zero) is reported when broken, and the size is chosen as usual.
[[nodiscard]] PictureSize pictureSizeForPixels(double width);

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_PICTURE_SIZE_H_
