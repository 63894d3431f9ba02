#include "client/core/image_row_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace velto {

namespace {

// Where source column (or row) `i` of `source` begins in the result of `size`: the index it
// starts in and the share of that one it covers (the rest goes to the next).
std::pair<int, float> placed(int i, int source, int size) {
  // Exact integer positions in units of 1 / source of a result pixel.
  const long long start = static_cast<long long>(i) * size;
  const long long end = start + size;
  const long long first = start / source;
  const long long boundary = (first + 1) * source;
  if (end <= boundary) return {static_cast<int>(first), 1.0F};
  return {static_cast<int>(first),
          static_cast<float>(boundary - start) / static_cast<float>(size)};
}

}  // namespace

ImageRowScaler::ImageRowScaler(int sourceWidth, int sourceHeight, int width, int height,
                               Sink sink)
    : sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight),
      width_(width),
      height_(height),
      sink_(std::move(sink)),
      column_(static_cast<std::size_t>(sourceWidth)),
      share_(static_cast<std::size_t>(sourceWidth)),
      row_(static_cast<std::size_t>(width) * 4),
      current_(static_cast<std::size_t>(width) * 4),
      next_(static_cast<std::size_t>(width) * 4),
      out_(static_cast<std::size_t>(width) * 4) {
  for (int x = 0; x < sourceWidth_; ++x) {
    const auto [column, share] = placed(x, sourceWidth_, width_);
    column_[static_cast<std::size_t>(x)] = column;
    share_[static_cast<std::size_t>(x)] = share;
  }
}

void ImageRowScaler::push(const unsigned char* rgba) {
  if (sourceRow_ >= sourceHeight_) return;
  // Across: each source pixel, premultiplied, lends its share to one or two columns; a
  // column's shares add up to sourceWidth / width source pixels.
  std::fill(row_.begin(), row_.end(), 0.0F);
  const float across = static_cast<float>(width_) / static_cast<float>(sourceWidth_);
  for (int x = 0; x < sourceWidth_; ++x) {
    const unsigned char* in = rgba + static_cast<std::size_t>(x) * 4;
    const float alpha = in[3];
    const float pixel[4] = {in[0] * alpha, in[1] * alpha, in[2] * alpha, alpha};
    const std::size_t column = static_cast<std::size_t>(column_[static_cast<std::size_t>(x)]);
    const float share = share_[static_cast<std::size_t>(x)] * across;
    float* here = &row_[column * 4];
    for (int c = 0; c < 4; ++c) here[c] += pixel[c] * share;
    if (share < across) {
      float* after = here + 4;
      for (int c = 0; c < 4; ++c) after[c] += pixel[c] * (across - share);
    }
  }
  // Down: the row lends its share to the result row under way and the rest to the next.
  const auto [first, share] = placed(sourceRow_, sourceHeight_, height_);
  const float down = static_cast<float>(height_) / static_cast<float>(sourceHeight_);
  const float here = share * down;
  for (std::size_t i = 0; i < row_.size(); ++i) current_[i] += row_[i] * here;
  ++sourceRow_;
  const bool spills = share < 1.0F;
  const bool ends = spills || sourceRow_ == sourceHeight_ ||
                    placed(sourceRow_, sourceHeight_, height_).first != first;
  if (spills) {
    for (std::size_t i = 0; i < row_.size(); ++i) next_[i] = row_[i] * (down - here);
  }
  if (ends) {
    emit();
    std::swap(current_, next_);
    std::fill(next_.begin(), next_.end(), 0.0F);
  }
}

void ImageRowScaler::emit() {
  if (emitted_ >= height_) return;
  for (int x = 0; x < width_; ++x) {
    const float* in = &current_[static_cast<std::size_t>(x) * 4];
    unsigned char* out = &out_[static_cast<std::size_t>(x) * 4];
    const float alpha = in[3];
    if (alpha <= 0.0F) {
      std::memset(out, 0, 4);
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      out[c] = static_cast<unsigned char>(std::clamp(std::lround(in[c] / alpha), 0L, 255L));
    }
    out[3] = static_cast<unsigned char>(std::clamp(std::lround(alpha), 0L, 255L));
  }
  ++emitted_;
  sink_(out_.data());
}

}  // namespace velto
