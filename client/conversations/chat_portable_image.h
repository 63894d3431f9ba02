// ChatPortableImage: a photo turned into a JPEG that every model takes, when its format or
// its size asks for it.
//
// Not for deciding when to convert a photo or for keeping it: the caller chooses, then
// captures the result (ChatStoredFile::capture).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_PORTABLE_IMAGE_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_PORTABLE_IMAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

// The conversion; never instantiated. Pure and safe on any thread.
struct ChatPortableImage {
  ChatPortableImage() = delete;

  // The largest photo passed on unchanged, and the largest JPEG a conversion gives (5 MiB).
  static constexpr std::int64_t largestBytes = 5'242'880;

  // A converted photo.
  struct Portable {
    std::string data;       // the JPEG's bytes, at most largestBytes
    std::string name;       // the photo's name without its extension, then ".jpg"
    std::string mediaType;  // "image/jpeg"

    friend bool operator==(const Portable&, const Portable&) = default;
  };

  // A JPEG of a HEIC or HEIF photo of any size, or of a PNG, JPEG or WebP photo over
  // largestBytes: the first of the longest sides 4,096, 3,072, 2,048 and 1,536 pixels
  // (never enlarged) whose JPEG, at quality 0.85 on white with the photo's orientation
  // applied (EXIF for a JPEG, the file's own for HEIF), fits in largestBytes; named as the
  // photo without its extension ("photo" for none) and ".jpg". The photo is decoded row by
  // row into the smaller size, so memory follows the result. None for a PNG, JPEG or WebP
  // at or under largestBytes, another format, a photo that does not decode or is animated,
  // one whose sides are not 1 to 16,384 pixels or which holds more than 100,000,000
  // pixels, a HEIF photo whose decoding would make more than 100,000,000 pixels (a grid
  // whose tiles hold more than it shows), one whose decoding needs more working memory
  // than allowed (progressive JPEG coefficients, an interlaced PNG, a lossless WebP or HEIF
  // planes over 176 MiB), and when even 1,536 pixels do not fit. Postcondition "within
  // what a model takes". Throws `CancellationError` when the running task is cancelled
  // while it converts: checked before each try, at each row and before each encoding (the
  // decoding of a HEIF image by libheif, bounded by the pixel limit, runs to its end).
  [[nodiscard]] static std::optional<Portable> portable(std::string_view data,
                                                        std::string_view name);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_PORTABLE_IMAGE_H_
