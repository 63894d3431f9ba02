#include "client/core/image_decoder.h"

// libjpeg's header needs FILE and size_t declared first.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <spng.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "client/core/image_row_scaler.h"

namespace velto {

namespace {

constexpr int kChannels = 4;
// A progressive JPEG with more scans than this is hostile: each scan walks the whole image.
constexpr int kMostScans = 500;
// Ancillary PNG chunks: the largest kept and all of them together.
constexpr std::size_t kLargestChunk = 1'048'576;
constexpr std::size_t kChunkCache = 8'388'608;

// ---- JPEG, through libjpeg-turbo's libjpeg API (row by row, DCT scaling).

// libjpeg reports failure by calling error_exit, which must not return: it jumps back to
// the guarded call. Only trivially destructible frames lie between the two.
struct JpegErrors {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  bool cutShort = false;
};

[[noreturn]] void jpegFailed(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void jpegMessage(j_common_ptr info, int level) {
  // Warnings are level -1; a file that ends early is decoded as grey by libjpeg, so it
  // counts as a failure here. Other warnings (extra bytes, odd markers) are tolerated.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
    reinterpret_cast<JpegErrors*>(info->err)->cutShort = true;
  }
}

void jpegProgress(j_common_ptr info) {
  if (info->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMostScans) {
    info->err->msg_code = JERR_NOTIMPL;
    info->err->error_exit(info);
  }
}

class JpegDecoder final : public ImageDecoder {
 public:
  explicit JpegDecoder(const ImageLimits& limits) : ImageDecoder(limits) {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = jpegFailed;
    errors_.manager.emit_message = jpegMessage;
    progress_.progress_monitor = jpegProgress;
  }
  ~JpegDecoder() override {
    if (created_) jpeg_destroy_decompress(&info_);
  }

  // Reads the header of `data`; false when it does not read or is beyond the limits.
  bool readHeader(std::string_view data) {
    if (data.size() > ULONG_MAX) return false;
    const bool read = guarded([&] {
      jpeg_create_decompress(&info_);
      created_ = true;
      info_.mem->max_memory_to_use = static_cast<long>(
          std::min<std::size_t>(limits().workingBytes, static_cast<std::size_t>(LONG_MAX)));
      info_.progress = &progress_;
      jpeg_mem_src(&info_, reinterpret_cast<const unsigned char*>(data.data()),
                   static_cast<unsigned long>(data.size()));
      jpeg_read_header(&info_, TRUE);
    });
    return read && !errors_.cutShort && declare(info_.image_width, info_.image_height);
  }

 protected:
  bool start(int width, int height, int& rowWidth, int& rowHeight) override {
    unsigned int denominator = 1;
    for (const unsigned int d : {8U, 4U, 2U}) {
      if ((info_.image_width + d - 1) / d >= static_cast<unsigned int>(width) &&
          (info_.image_height + d - 1) / d >= static_cast<unsigned int>(height)) {
        denominator = d;
        break;
      }
    }
    inks_ = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
    const bool started = guarded([&] {
      info_.scale_num = 1;
      info_.scale_denom = denominator;
      info_.out_color_space = inks_ ? JCS_CMYK : JCS_EXT_RGBA;
      jpeg_start_decompress(&info_);
    });
    if (!started || errors_.cutShort) return false;
    rowWidth = static_cast<int>(info_.output_width);
    rowHeight = static_cast<int>(info_.output_height);
    if (inks_) line_.resize(static_cast<std::size_t>(rowWidth) * kChannels);
    return true;
  }

  bool next(unsigned char* rgba) override {
    unsigned char* target = inks_ ? line_.data() : rgba;
    JDIMENSION lines = 0;
    const bool read = guarded([&] { lines = jpeg_read_scanlines(&info_, &target, 1); });
    if (!read || lines != 1 || errors_.cutShort) return false;
    if (inks_) {
      // Adobe's files store the inks inverted; others as they are.
      const bool inverted = info_.saw_Adobe_marker != 0;
      for (std::size_t i = 0; i < line_.size(); i += kChannels) {
        const int k = inverted ? line_[i + 3] : 255 - line_[i + 3];
        for (int c = 0; c < 3; ++c) {
          const int ink = inverted ? line_[i + c] : 255 - line_[i + c];
          rgba[i + c] = static_cast<unsigned char>((ink * k + 127) / 255);
        }
        rgba[i + 3] = 255;
      }
    }
    return true;
  }

 private:
  template <typename Call>
  bool guarded(const Call& call) {
    if (setjmp(errors_.jump) != 0) return false;
    call();
    return true;
  }

  jpeg_decompress_struct info_{};
  JpegErrors errors_;
  jpeg_progress_mgr progress_{};
  bool created_ = false;
  bool inks_ = false;
  std::vector<unsigned char> line_;
};

// ---- PNG, through libspng (row by row; an interlaced image as one frame).

class PngDecoder final : public ImageDecoder {
 public:
  explicit PngDecoder(const ImageLimits& limits)
      : ImageDecoder(limits), context_(spng_ctx_new(0)) {}
  ~PngDecoder() override { spng_ctx_free(context_); }

  bool readHeader(std::string_view data) {
    if (context_ == nullptr) return false;
    const auto side = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(limits().largestSide, 1, INT32_MAX));
    spng_ihdr header{};
    if (spng_set_image_limits(context_, side, side) != 0 ||
        spng_set_chunk_limits(context_, kLargestChunk, kChunkCache) != 0 ||
        spng_set_png_buffer(context_, data.data(), data.size()) != 0 ||
        spng_get_ihdr(context_, &header) != 0) {
      return false;
    }
    interlaced_ = header.interlace_method != 0;
    return declare(header.width, header.height);
  }

 protected:
  bool start(int, int, int& rowWidth, int& rowHeight) override {
    rowWidth = width();
    rowHeight = height();
    rowBytes_ = static_cast<std::size_t>(width()) * kChannels;
    if (!interlaced_) {
      return spng_decode_image(context_, nullptr, 0, SPNG_FMT_RGBA8,
                               SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) == 0;
    }
    // Interlaced rows come in seven passes over the whole image, so it is held whole.
    std::size_t size = 0;
    if (spng_decoded_image_size(context_, SPNG_FMT_RGBA8, &size) != 0 ||
        size > limits().workingBytes) {
      return false;
    }
    frame_.resize(size);
    return spng_decode_image(context_, frame_.data(), size, SPNG_FMT_RGBA8,
                             SPNG_DECODE_TRNS) == 0;
  }

  bool next(unsigned char* rgba) override {
    if (interlaced_) {
      std::memcpy(rgba, frame_.data() + rowBytes_ * row_++, rowBytes_);
      return true;
    }
    const int result = spng_decode_row(context_, rgba, rowBytes_);
    return result == 0 || result == SPNG_EOI;
  }

 private:
  spng_ctx* const context_;
  bool interlaced_ = false;
  std::size_t rowBytes_ = 0;
  std::size_t row_ = 0;
  std::vector<unsigned char> frame_;
};


}  // namespace

bool ImageDecoder::declare(std::int64_t width, std::int64_t height) noexcept {
  if (width < 1 || height < 1 || width > limits_.largestSide || height > limits_.largestSide ||
      width > INT_MAX / kChannels || height > INT_MAX || width * height > limits_.largestPixels) {
    return false;
  }
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  return true;
}

std::unique_ptr<ImageDecoder> ImageDecoder::open(std::string_view data,
                                                 const ImageLimits& limits) {
  if (data.starts_with("\x89PNG\r\n\x1a\n")) {
    auto decoder = std::make_unique<PngDecoder>(limits);
    if (decoder->readHeader(data)) return decoder;
  } else if (data.starts_with("\xFF\xD8\xFF")) {
    auto decoder = std::make_unique<JpegDecoder>(limits);
    if (decoder->readHeader(data)) return decoder;
  }
  return nullptr;
}

bool ImageDecoder::decode(int width, int height, const Row& row) {
  if (width < 1 || height < 1 || width > width_ || height > height_) return false;
  int rowWidth = 0;
  int rowHeight = 0;
  if (!start(width, height, rowWidth, rowHeight) || rowWidth < width || rowHeight < height) {
    return false;
  }
  std::vector<unsigned char> line(static_cast<std::size_t>(rowWidth) * kChannels);
  if (rowWidth == width && rowHeight == height) {
    for (int y = 0; y < rowHeight; ++y) {
      if (!next(line.data())) return false;
      row(line.data());
    }
    return true;
  }
  ImageRowScaler scaler(rowWidth, rowHeight, width, height, row);
  for (int y = 0; y < rowHeight; ++y) {
    if (!next(line.data())) return false;
    scaler.push(line.data());
  }
  return true;
}

}  // namespace velto
