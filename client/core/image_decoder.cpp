#include "client/core/image_decoder.h"

// libjpeg's header needs FILE and size_t declared first.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <spng.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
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

// ---- HEIF items, read from the boxes before libheif decodes anything. A grid, overlay or
// identity image is decoded from the images it is derived from ('dimg'), each decoded whole
// at the size its 'ispe' declares, then cut to the derived image's size: a small grid may
// name thousands of large tiles. libheif 1.15 has no limit on that, so the pixels decoded
// are counted here from the same boxes.

// A box: its four-character type and what follows its header.
struct HeifBox {
  std::string_view type;
  std::string_view body;
};

// Big-endian reads from a box body, each bounded by the body; a read past it marks the
// reader failed and gives 0.
class HeifReader {
 public:
  explicit HeifReader(std::string_view body) : body_(body) {}

  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] std::string_view rest() const { return body_.substr(std::min(at_, body_.size())); }

  std::uint64_t read(std::size_t bytes) {
    if (!ok_ || body_.size() - at_ < bytes) {
      ok_ = false;
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      value = (value << 8) | static_cast<unsigned char>(body_[at_ + i]);
    }
    at_ += bytes;
    return value;
  }
  std::string_view take(std::size_t bytes) {
    if (!ok_ || body_.size() - at_ < bytes) {
      ok_ = false;
      return {};
    }
    const std::string_view taken = body_.substr(at_, bytes);
    at_ += bytes;
    return taken;
  }
  // A full box's version (its flags in `flags`).
  int version(std::uint32_t& flags) {
    const auto word = read(4);
    flags = static_cast<std::uint32_t>(word & 0xFFFFFF);
    return static_cast<int>(word >> 24);
  }
  // The next box; false at the end or when the box runs past the body.
  bool box(HeifBox& out) {
    if (!ok_ || at_ == body_.size()) return false;
    std::uint64_t size = read(4);
    out.type = take(4);
    std::size_t header = 8;
    if (size == 1) {
      size = read(8);
      header = 16;
    } else if (size == 0) {
      size = header + (body_.size() - std::min(at_, body_.size()));
    }
    if (!ok_ || size < header || size - header > body_.size() - at_) {
      ok_ = false;
      return false;
    }
    out.body = take(static_cast<std::size_t>(size - header));
    return ok_;
  }

 private:
  std::string_view body_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// What the boxes of a HEIF file say of its items.
struct HeifItems {
  std::uint32_t primary = 0;
  std::unordered_map<std::uint32_t, std::string_view> types;
  // From an image to the images it is derived from ('dimg'), and to its auxiliary images
  // ('auxl': alpha, depth).
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> derivedFrom;
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> auxiliariesOf;
  std::vector<HeifBox> properties;
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> propertiesOf;  // indices from 1
};

bool readItemInfo(std::string_view body, HeifItems& items) {
  HeifReader reader(body);
  std::uint32_t flags = 0;
  reader.read(reader.version(flags) == 0 ? 2 : 4);
  HeifBox entry;
  while (reader.box(entry)) {
    if (entry.type != "infe") continue;
    HeifReader info(entry.body);
    const int version = info.version(flags);
    if (version < 2) continue;  // no item type before version 2
    const auto id = static_cast<std::uint32_t>(info.read(version == 2 ? 2 : 4));
    info.read(2);
    const std::string_view type = info.take(4);
    if (!info.ok()) return false;
    items.types[id] = type;
  }
  return reader.ok();
}

bool readReferences(std::string_view body, HeifItems& items) {
  HeifReader reader(body);
  std::uint32_t flags = 0;
  const std::size_t idBytes = reader.version(flags) == 0 ? 2 : 4;
  HeifBox reference;
  while (reader.box(reference)) {
    HeifReader refs(reference.body);
    const auto from = static_cast<std::uint32_t>(refs.read(idBytes));
    const auto count = refs.read(2);
    for (std::uint64_t i = 0; i < count && refs.ok(); ++i) {
      const auto to = static_cast<std::uint32_t>(refs.read(idBytes));
      if (reference.type == "dimg") items.derivedFrom[from].push_back(to);
      if (reference.type == "auxl") items.auxiliariesOf[to].push_back(from);
    }
    if (!refs.ok()) return false;
  }
  return reader.ok();
}

bool readProperties(std::string_view body, HeifItems& items) {
  HeifReader reader(body);
  HeifBox box;
  while (reader.box(box)) {
    if (box.type == "ipco") {
      HeifReader properties(box.body);
      HeifBox property;
      while (properties.box(property)) items.properties.push_back(property);
      if (!properties.ok()) return false;
    } else if (box.type == "ipma") {
      HeifReader associations(box.body);
      std::uint32_t flags = 0;
      const std::size_t idBytes = associations.version(flags) < 1 ? 2 : 4;
      const std::size_t indexBytes = (flags & 1) != 0 ? 2 : 1;
      const auto entries = associations.read(4);
      for (std::uint64_t i = 0; i < entries && associations.ok(); ++i) {
        const auto id = static_cast<std::uint32_t>(associations.read(idBytes));
        const auto count = associations.read(1);
        for (std::uint64_t j = 0; j < count && associations.ok(); ++j) {
          const auto index = associations.read(indexBytes) & (indexBytes == 2 ? 0x7FFF : 0x7F);
          items.propertiesOf[id].push_back(static_cast<std::size_t>(index));
        }
      }
      if (!associations.ok()) return false;
    }
  }
  return reader.ok();
}

// The items of the HEIF file in `data`; none when its 'meta' box does not read.
std::optional<HeifItems> heifItems(std::string_view data) {
  HeifReader file(data);
  HeifBox box;
  bool found = false;
  while (!found && file.box(box)) found = box.type == "meta";
  if (!found) return std::nullopt;
  HeifReader meta(box.body);
  std::uint32_t flags = 0;
  meta.version(flags);
  HeifItems items;
  bool read = true;
  HeifBox child;
  while (read && meta.box(child)) {
    if (child.type == "pitm") {
      HeifReader primary(child.body);
      const std::size_t idBytes = primary.version(flags) == 0 ? 2 : 4;
      items.primary = static_cast<std::uint32_t>(primary.read(idBytes));
      read = primary.ok();
    } else if (child.type == "iinf") {
      read = readItemInfo(child.body, items);
    } else if (child.type == "iref") {
      read = readReferences(child.body, items);
    } else if (child.type == "iprp") {
      read = readProperties(child.body, items);
    }
  }
  if (!read || !meta.ok()) return std::nullopt;
  return items;
}

// Counts the pixels libheif decodes for an image: a coded image's 'ispe' size, the sum of a
// derived image's sources, and apart from those the alpha planes it adds; saturated just
// past `most`.
class HeifPixelCount {
 public:
  HeifPixelCount(const HeifItems& items, std::int64_t most) : items_(items), most_(most) {}

  // The pixels decoded for the colour of image `id`, and for each of its alpha planes;
  // none when an image has no size or derivations nest deeper than images are made.
  std::optional<std::vector<std::int64_t>> of(std::uint32_t id) {
    std::vector<std::int64_t> counts;
    const auto colour = own(id, 0);
    if (!colour) return std::nullopt;
    counts.push_back(*colour);
    for (const std::uint32_t alpha : alphasOf(id)) {
      const auto pixels = decoded(alpha, 1);
      if (!pixels) return std::nullopt;
      counts.push_back(*pixels);
    }
    return counts;
  }

 private:
  // A derived image of derived images is rare; deeper nesting (or a loop) is refused.
  static constexpr int kDeepest = 3;

  // The pixels of the image itself: its sources when derived, else its declared size.
  std::optional<std::int64_t> own(std::uint32_t id, int depth) {
    if (depth > kDeepest) return std::nullopt;
    const auto type = items_.types.find(id);
    if (type == items_.types.end()) return std::nullopt;
    if (type->second != "grid" && type->second != "iovl" && type->second != "iden") {
      return declaredSize(id);
    }
    std::int64_t pixels = 0;
    if (const auto sources = items_.derivedFrom.find(id); sources != items_.derivedFrom.end()) {
      for (const std::uint32_t source : sources->second) {
        if (pixels > most_) break;
        const auto more = decoded(source, depth + 1);
        if (!more) return std::nullopt;
        pixels = add(pixels, *more);
      }
    }
    return pixels;
  }

  // The pixels of the image with its alpha planes.
  std::optional<std::int64_t> decoded(std::uint32_t id, int depth) {
    if (const auto known = counted_.find(id); known != counted_.end()) return known->second;
    auto pixels = own(id, depth);
    for (const std::uint32_t alpha : alphasOf(id)) {
      if (!pixels || *pixels > most_) break;
      const auto more = decoded(alpha, depth + 1);
      if (!more) return std::nullopt;
      pixels = add(*pixels, *more);
    }
    if (pixels) counted_[id] = *pixels;
    return pixels;
  }

  std::int64_t add(std::int64_t a, std::int64_t b) const { return std::min(a + b, most_ + 1); }

  // The auxiliary images of `id` that are alpha planes.
  std::vector<std::uint32_t> alphasOf(std::uint32_t id) const {
    std::vector<std::uint32_t> alphas;
    if (const auto auxiliaries = items_.auxiliariesOf.find(id);
        auxiliaries != items_.auxiliariesOf.end()) {
      for (const std::uint32_t auxiliary : auxiliaries->second) {
        if (isAlpha(auxiliary)) alphas.push_back(auxiliary);
      }
    }
    return alphas;
  }

  // Width times height of the item's 'ispe'; none without one.
  std::optional<std::int64_t> declaredSize(std::uint32_t id) const {
    for (const HeifBox* property : propertiesOf(id)) {
      if (property->type != "ispe") continue;
      HeifReader size(property->body);
      std::uint32_t flags = 0;
      size.version(flags);
      const auto width = static_cast<std::int64_t>(size.read(4));
      const auto height = static_cast<std::int64_t>(size.read(4));
      if (!size.ok()) return std::nullopt;
      // Each side is below 2^32, so the product cannot overflow.
      return std::min(width * height, most_ + 1);
    }
    return std::nullopt;
  }

  // Whether the auxiliary item is an alpha plane, as its 'auxC' names it.
  bool isAlpha(std::uint32_t id) const {
    for (const HeifBox* property : propertiesOf(id)) {
      if (property->type != "auxC") continue;
      HeifReader auxiliary(property->body);
      std::uint32_t flags = 0;
      auxiliary.version(flags);
      const std::string_view rest = auxiliary.rest();
      const std::string_view name = rest.substr(0, rest.find('\0'));
      return name == "urn:mpeg:hevc:2015:auxid:1" || name == "urn:mpeg:avc:2015:auxid:1" ||
             name == "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha";
    }
    return false;
  }

  std::vector<const HeifBox*> propertiesOf(std::uint32_t id) const {
    std::vector<const HeifBox*> found;
    if (const auto indices = items_.propertiesOf.find(id); indices != items_.propertiesOf.end()) {
      for (const std::size_t index : indices->second) {
        if (index >= 1 && index <= items_.properties.size()) {
          found.push_back(&items_.properties[index - 1]);
        }
      }
    }
    return found;
  }

  const HeifItems& items_;
  const std::int64_t most_;
  std::unordered_map<std::uint32_t, std::int64_t> counted_;
};

// ---- HEIF, through libheif (HEVC through libde265). The YCbCr 4:2:0 planes are held whole
// and turned into RGB one row at a time here, so no whole RGB frame is made.

class HeifDecoder final : public ImageDecoder {
 public:
  explicit HeifDecoder(const ImageLimits& limits)
      : ImageDecoder(limits), context_(heif_context_alloc()) {}
  ~HeifDecoder() override {
    if (image_ != nullptr) heif_image_release(image_);
    if (handle_ != nullptr) heif_image_handle_release(handle_);
    if (context_ != nullptr) heif_context_free(context_);
  }

  bool readHeader(std::string_view data) {
    if (context_ == nullptr) return false;
    // Every image libheif decodes for the primary one (its colour, whatever tiles that takes,
    // and each alpha plane) holds at most limits.largestPixels, counted before anything is
    // decoded; the decoding itself cannot be stopped.
    const auto items = heifItems(data);
    if (!items) return false;
    const auto decoded = HeifPixelCount(*items, limits().largestPixels).of(items->primary);
    if (!decoded || std::any_of(decoded->begin(), decoded->end(), [&](std::int64_t pixels) {
          return pixels > limits().largestPixels;
        })) {
      return false;
    }
    heif_context_set_maximum_image_size_limit(
        context_, static_cast<int>(std::clamp<std::int64_t>(limits().largestSide, 1, INT_MAX)));
    // Tiles one after another: tiles decoded side by side would each hold a frame.
    heif_context_set_max_decoding_threads(context_, 0);
    if (heif_context_read_from_memory_without_copy(context_, data.data(), data.size(), nullptr)
                .code != heif_error_Ok ||
        heif_context_get_primary_image_handle(context_, &handle_).code != heif_error_Ok) {
      return false;
    }
    return declare(heif_image_handle_get_width(handle_), heif_image_handle_get_height(handle_));
  }

 protected:
  bool start(int, int, int& rowWidth, int& rowHeight) override {
    // The planes asked for: YCbCr 4:2:0 (a sample and a half a pixel) and alpha, two bytes
    // a sample past 8 bits.
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle_);
    const std::size_t sampleBytes = bits > 8 ? 2 : 1;
    const std::size_t halfSamples = heif_image_handle_has_alpha_channel(handle_) != 0 ? 5 : 3;
    const auto pixels = static_cast<std::size_t>(width()) * static_cast<std::size_t>(height());
    if (bits < 1 || bits > 16 || pixels * halfSamples * sampleBytes / 2 > limits().workingBytes) {
      return false;
    }
    if (heif_decode_image(handle_, &image_, heif_colorspace_YCbCr, heif_chroma_420, nullptr)
                .code != heif_error_Ok ||
        heif_image_get_colorspace(image_) != heif_colorspace_YCbCr ||
        heif_image_get_chroma_format(image_) != heif_chroma_420 ||
        !plane(heif_channel_Y, width(), height(), planes_[0])) {
      return false;
    }
    for (const int i : {1, 2}) {
      planes_[i].shiftX = 1;
      planes_[i].shiftY = 1;
      if (!plane(i == 1 ? heif_channel_Cb : heif_channel_Cr, (width() + 1) / 2,
                 (height() + 1) / 2, planes_[i])) {
        return false;
      }
    }
    hasAlpha_ = heif_image_has_channel(image_, heif_channel_Alpha) != 0 &&
                plane(heif_channel_Alpha, width(), height(), planes_[3]);
    matrix();
    rowWidth = width();
    rowHeight = height();
    return true;
  }

  bool next(unsigned char* rgba) override {
    const int y = row_++;
    for (int x = 0; x < width(); ++x) {
      unsigned char* out = rgba + static_cast<std::size_t>(x) * 4;
      const float luma = (sample(planes_[0], x, y) - lumaOffset_) * lumaScale_;
      const float blue = (sample(planes_[1], x, y) - chromaOffset_) * chromaScale_;
      const float red = (sample(planes_[2], x, y) - chromaOffset_) * chromaScale_;
      if (identity_) {
        out[0] = clamped(red);
        out[1] = clamped(luma);
        out[2] = clamped(blue);
      } else {
        out[0] = clamped(luma + redFromCr_ * red);
        out[1] = clamped(luma - greenFromCb_ * blue - greenFromCr_ * red);
        out[2] = clamped(luma + blueFromCb_ * blue);
      }
      out[3] = hasAlpha_ ? static_cast<unsigned char>(sample(planes_[3], x, y)) : 255;
    }
    return true;
  }

 private:
  struct Plane {
    const std::uint8_t* data = nullptr;
    int stride = 0;
    int shift = 0;  // bits past 8
    bool wide = false;
    int shiftX = 0;
    int shiftY = 0;
  };

  // The plane of `channel`, at least `w` x `h`; false when it is missing or smaller.
  bool plane(heif_channel channel, int w, int h, Plane& out) const {
    const int bits = heif_image_get_bits_per_pixel_range(image_, channel);
    out.data = heif_image_get_plane_readonly(image_, channel, &out.stride);
    if (out.data == nullptr || bits < 1 || bits > 16 ||
        heif_image_get_width(image_, channel) < w || heif_image_get_height(image_, channel) < h) {
      return false;
    }
    out.wide = bits > 8;
    out.shift = std::max(0, bits - 8);
    return true;
  }

  static float sample(const Plane& plane, int x, int y) {
    const std::size_t at = static_cast<std::size_t>(y >> plane.shiftY) * plane.stride;
    const int column = x >> plane.shiftX;
    if (!plane.wide) return plane.data[at + column];
    std::uint16_t value = 0;
    std::memcpy(&value, plane.data + at + static_cast<std::size_t>(column) * 2, 2);
    return static_cast<float>(value >> plane.shift);
  }

  static unsigned char clamped(float value) {
    return static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
  }

  // The YCbCr to RGB factors of the image's colour profile: BT.601 unless it names BT.709,
  // BT.2020 or the identity (green, blue, red), full range unless it says otherwise.
  void matrix() {
    heif_color_profile_nclx* profile = nullptr;
    if (heif_image_get_nclx_color_profile(image_, &profile).code != heif_error_Ok) {
      profile = nullptr;
      if (heif_image_handle_get_nclx_color_profile(handle_, &profile).code != heif_error_Ok) {
        profile = nullptr;
      }
    }
    float kr = 0.299F;
    float kb = 0.114F;
    bool fullRange = true;
    if (profile != nullptr) {
      fullRange = profile->full_range_flag != 0;
      switch (profile->matrix_coefficients) {
        case heif_matrix_coefficients_RGB_GBR: identity_ = true; break;
        case heif_matrix_coefficients_ITU_R_BT_709_5: kr = 0.2126F; kb = 0.0722F; break;
        case heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance:
        case heif_matrix_coefficients_ITU_R_BT_2020_2_constant_luminance:
          kr = 0.2627F;
          kb = 0.0593F;
          break;
        default: break;
      }
      heif_nclx_color_profile_free(profile);
    }
    if (identity_) {
      // The identity keeps the samples as they are apart from the range.
      chromaOffset_ = fullRange ? 0.0F : 16.0F;
      chromaScale_ = fullRange ? 1.0F : 255.0F / 219.0F;
    } else {
      chromaOffset_ = 128.0F;
      chromaScale_ = fullRange ? 1.0F : 255.0F / 224.0F;
    }
    lumaOffset_ = fullRange ? 0.0F : 16.0F;
    lumaScale_ = fullRange ? 1.0F : 255.0F / 219.0F;
    const float kg = 1.0F - kr - kb;
    redFromCr_ = 2.0F * (1.0F - kr);
    blueFromCb_ = 2.0F * (1.0F - kb);
    greenFromCb_ = 2.0F * kb * (1.0F - kb) / kg;
    greenFromCr_ = 2.0F * kr * (1.0F - kr) / kg;
  }

  heif_context* const context_;
  heif_image_handle* handle_ = nullptr;
  heif_image* image_ = nullptr;
  std::array<Plane, 4> planes_{};
  bool identity_ = false;
  bool hasAlpha_ = false;
  float lumaOffset_ = 0;
  float lumaScale_ = 1;
  float chromaOffset_ = 128;
  float chromaScale_ = 1;
  float redFromCr_ = 0;
  float blueFromCb_ = 0;
  float greenFromCb_ = 0;
  float greenFromCr_ = 0;
  int row_ = 0;
};

// ---- WebP, through libwebp, which scales while it decodes.

// Where an animated WebP's first frame lies on its canvas, and its bytes (inside the file).
struct WebpFrame {
  std::string_view bytes;
  int canvasWidth = 0;
  int canvasHeight = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

std::optional<WebpFrame> firstFrameOf(std::string_view data) {
  const WebPData whole{reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
  WebPDemuxer* demuxer = WebPDemux(&whole);
  if (demuxer == nullptr) return std::nullopt;
  std::optional<WebpFrame> frame;
  WebPIterator iterator{};
  if (WebPDemuxGetFrame(demuxer, 1, &iterator) != 0) {
    // The demuxer does not copy: the fragment points into `data`.
    frame = WebpFrame{
        std::string_view(reinterpret_cast<const char*>(iterator.fragment.bytes),
                         iterator.fragment.size),
        static_cast<int>(WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_WIDTH)),
        static_cast<int>(WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_HEIGHT)),
        iterator.x_offset,
        iterator.y_offset,
        iterator.width,
        iterator.height};
    WebPDemuxReleaseIterator(&iterator);
  }
  WebPDemuxDelete(demuxer);
  return frame;
}

class WebpDecoder final : public ImageDecoder {
 public:
  explicit WebpDecoder(const ImageLimits& limits) : ImageDecoder(limits) {
    ready_ = WebPInitDecoderConfig(&config_) != 0;
  }
  ~WebpDecoder() override { WebPFreeDecBuffer(&config_.output); }

  // An animated WebP is read as its first frame on the animation's canvas.
  bool readHeader(std::string_view data) {
    data_ = data;
    if (!ready_ || !readFeatures()) return false;
    if (config_.input.has_animation == 0) {
      return declare(config_.input.width, config_.input.height);
    }
    const auto frame = firstFrameOf(data);
    if (!frame || frame->width < 1 || frame->height < 1 || frame->x < 0 || frame->y < 0 ||
        frame->x + frame->width > frame->canvasWidth ||
        frame->y + frame->height > frame->canvasHeight) {
      return false;
    }
    frame_ = *frame;
    data_ = frame->bytes;
    return readFeatures() && config_.input.has_animation == 0 &&
           config_.input.width == frame->width && config_.input.height == frame->height &&
           declare(frame->canvasWidth, frame->canvasHeight);
  }

 protected:
  bool start(int width, int height, int& rowWidth, int& rowHeight) override {
    // A lossless image is decoded whole (four bytes a pixel) before it is scaled; a lossy
    // one keeps its alpha plane whole (a byte a pixel). A frame smaller than its canvas is
    // decoded whole at its own size and scaled with the canvas around it.
    const auto pixels = static_cast<std::size_t>(config_.input.width) *
                        static_cast<std::size_t>(config_.input.height);
    const std::size_t perPixel = !fillsCanvas()                ? 4
                                 : config_.input.format == 2   ? 4
                                 : config_.input.has_alpha     ? 2
                                                               : 0;
    if (pixels * perPixel > limits().workingBytes) return false;
    config_.output.colorspace = MODE_RGBA;
    const bool scaled = fillsCanvas() && (width != this->width() || height != this->height());
    if (scaled) {
      config_.options.use_scaling = 1;
      config_.options.scaled_width = width;
      config_.options.scaled_height = height;
    }
    const int decodedWidth = scaled ? width : config_.input.width;
    const int decodedHeight = scaled ? height : config_.input.height;
    if (WebPDecode(reinterpret_cast<const std::uint8_t*>(data_.data()), data_.size(),
                   &config_) != VP8_STATUS_OK ||
        config_.output.width != decodedWidth || config_.output.height != decodedHeight) {
      return false;
    }
    rowWidth = fillsCanvas() ? decodedWidth : this->width();
    rowHeight = fillsCanvas() ? decodedHeight : this->height();
    return true;
  }

  bool next(unsigned char* rgba) override {
    const WebPRGBABuffer& buffer = config_.output.u.RGBA;
    const int y = row_++;
    if (fillsCanvas()) {
      std::memcpy(rgba, buffer.rgba + static_cast<std::size_t>(y) * buffer.stride,
                  static_cast<std::size_t>(config_.output.width) * kChannels);
      return true;
    }
    // The canvas is transparent around the frame.
    std::memset(rgba, 0, static_cast<std::size_t>(width()) * kChannels);
    if (y >= frame_.y && y < frame_.y + frame_.height) {
      std::memcpy(rgba + static_cast<std::size_t>(frame_.x) * kChannels,
                  buffer.rgba + static_cast<std::size_t>(y - frame_.y) * buffer.stride,
                  static_cast<std::size_t>(frame_.width) * kChannels);
    }
    return true;
  }

 private:
  bool readFeatures() {
    return WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(data_.data()), data_.size(),
                           &config_.input) == VP8_STATUS_OK;
  }
  // Whether the decoded image is the whole canvas: a still image, or a first frame that
  // covers its canvas.
  bool fillsCanvas() const {
    return config_.input.width == width() && config_.input.height == height();
  }

  WebPDecoderConfig config_{};
  bool ready_ = false;
  std::string_view data_;
  WebpFrame frame_;
  int row_ = 0;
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

ImageFormat ImageDecoder::formatOf(std::string_view data) noexcept {
  if (data.starts_with("\x89PNG\r\n\x1a\n")) return ImageFormat::png;
  if (data.starts_with("\xFF\xD8\xFF")) return ImageFormat::jpeg;
  if (data.size() >= 12 && data.starts_with("RIFF") && data.substr(8, 4) == "WEBP") {
    return ImageFormat::webp;
  }
  if (data.size() >= 12 && data.substr(4, 4) == "ftyp") {
    const std::string_view brand = data.substr(8, 4);
    for (const std::string_view hevc : {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm",
                                        "hevs"}) {
      if (brand == hevc) return ImageFormat::heic;
    }
    if (brand == "mif1" || brand == "msf1") return ImageFormat::heif;
  }
  return ImageFormat::other;
}

namespace {

template <typename Decoder>
std::unique_ptr<ImageDecoder> opened(std::string_view data, const ImageLimits& limits) {
  auto decoder = std::make_unique<Decoder>(limits);
  if (!decoder->readHeader(data)) return nullptr;
  return decoder;
}

}  // namespace

std::unique_ptr<ImageDecoder> ImageDecoder::open(std::string_view data,
                                                 const ImageLimits& limits) {
  switch (formatOf(data)) {
    case ImageFormat::png: return opened<PngDecoder>(data, limits);
    case ImageFormat::jpeg: return opened<JpegDecoder>(data, limits);
    case ImageFormat::heic:
    case ImageFormat::heif: return opened<HeifDecoder>(data, limits);
    case ImageFormat::webp: return opened<WebpDecoder>(data, limits);
    case ImageFormat::other: break;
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
