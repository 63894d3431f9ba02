/*
 * Turns JPEG or PNG bytes into RGBA pixels no larger than asked for. The format and the source
 * limits are checked before pixel memory is reserved; then the target size is chosen, the buffer
 * is sized from it, and the rows the decoder hands over are copied in one after another. A failed
 * check or decode gives null, not a partly filled bitmap.
 */
#include "client/people/picture_bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "client/core/image_decoder.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr int kChannels = 4;

}  // namespace

std::shared_ptr<const PictureBitmap> decodePicture(std::string_view bytes, int width) {
  if (!VELTO_PRE(width > 0, "a size to decode at")) return nullptr;
  const ImageFormat format = ImageDecoder::formatOf(bytes);
  if (format != ImageFormat::jpeg && format != ImageFormat::png) return nullptr;
  const auto decoder = ImageDecoder::open(
      bytes, ImageLimits{.largestSide = maximumSourcePixels,
                         .largestPixels = maximumSourcePixels,
                         .workingBytes = maximumWorkingBytes});
  if (!decoder) return nullptr;
  const int sourceWidth = decoder->width();
  const int sourceHeight = decoder->height();

  auto bitmap = std::make_shared<PictureBitmap>();
  const int longest = std::max(sourceWidth, sourceHeight);
  if (longest <= width) {
    bitmap->width = sourceWidth;
    bitmap->height = sourceHeight;
  } else {
    // The longer side sets the scale: 4000 by 3000 at width 200 gives 0.05, so 200 by 150. The
    // clamp to 1 matters for thin pictures: 4000 by 5 at width 100 would round its height of 0.125
    // to 0.
    const double scale = static_cast<double>(width) / longest;
    bitmap->width = std::clamp(static_cast<int>(std::lround(sourceWidth * scale)), 1, width);
    bitmap->height = std::clamp(static_cast<int>(std::lround(sourceHeight * scale)), 1, width);
  }
  bitmap->bytesPerRow = bitmap->width * kChannels;
  // cost() multiplies bytesPerRow by height, so both must be set before this call.
  bitmap->pixels.resize(bitmap->cost());
  char* at = bitmap->pixels.data();
  const auto rowBytes = static_cast<std::size_t>(bitmap->bytesPerRow);
  if (!decoder->decode(bitmap->width, bitmap->height, [&](const unsigned char* rgba) {
        std::memcpy(at, rgba, rowBytes);
        at += rowBytes;
      })) {
    return nullptr;
  }
  VELTO_POST(bitmap->width <= width && bitmap->height <= width, "decoded no larger than drawn");
  return bitmap;
}

}  // namespace velto
