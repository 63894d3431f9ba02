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

  // A JPEG of a PNG or JPEG photo over largestBytes: the first of the longest sides 4,096,
  // 3,072, 2,048 and 1,536 pixels (never enlarged) whose JPEG, at quality 0.85 on white
  // with the photo's EXIF orientation applied, fits in largestBytes; named as the photo
  // without its extension ("photo" for none) and ".jpg". None for a photo at or under
  // largestBytes, one this client cannot decode (HEIC, HEIF and WebP among them), one whose
  // sides are not 1 to 16,384 pixels or which holds more than 100,000,000 pixels, and when
  // even 1,536 pixels do not fit. Postcondition "within what a model takes".
  [[nodiscard]] static std::optional<Portable> portable(std::string_view data,
                                                        std::string_view name);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_PORTABLE_IMAGE_H_
