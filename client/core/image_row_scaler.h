// ImageRowScaler: shrinks an RGBA image one row at a time, by area averaging, so that the
// whole image is never held: memory follows the width of the result.
//
// Not for enlarging (a side of the result is at most the source's) and not for decoding:
// the rows come from whoever decodes them (image_decoder.h).
#ifndef VELTO_CLIENT_CORE_IMAGE_ROW_SCALER_H_
#define VELTO_CLIENT_CORE_IMAGE_ROW_SCALER_H_

#include <functional>
#include <vector>

namespace velto {

// Takes the source's rows top to bottom and hands each finished row of the result to the
// sink as soon as every source row it covers has come. Rows are 8-bit RGBA, alpha not
// premultiplied; colours are averaged weighted by alpha, so transparent pixels lend none.
//
// Thread safety: one scaler per thread. Not copyable.
class ImageRowScaler {
 public:
  using Sink = std::function<void(const unsigned char* rgba)>;

  // A scaler from `sourceWidth` x `sourceHeight` to `width` x `height`; each side of the
  // result is 1 to the source's (checked by the caller).
  ImageRowScaler(int sourceWidth, int sourceHeight, int width, int height, Sink sink);
  ImageRowScaler(const ImageRowScaler&) = delete;
  ImageRowScaler& operator=(const ImageRowScaler&) = delete;

  // Adds the next source row, sourceWidth pixels.
  void push(const unsigned char* rgba);

 private:
  void emit();

  const int sourceWidth_;
  const int sourceHeight_;
  const int width_;
  const int height_;
  const Sink sink_;
  // For each source column: the result column it starts in and the share of it that falls
  // there (the rest falls in the next column).
  std::vector<int> column_;
  std::vector<float> share_;
  std::vector<float> row_;      // the current source row, scaled across, premultiplied
  std::vector<float> current_;  // the result row being filled
  std::vector<float> next_;     // what the current source row lends the row after it
  std::vector<unsigned char> out_;
  int sourceRow_ = 0;
  int emitted_ = 0;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_IMAGE_ROW_SCALER_H_
