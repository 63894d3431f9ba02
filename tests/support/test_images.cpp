/*
 * Makes test images in code and runs work under a memory measurement. Pixel functions, which write
 * four RGBA bytes for a position, feed the PNG, JPEG, HEIC and WebP encoders; other functions
 * assemble file structures byte by byte, such as a PNG with surplus data or a HEIC grid built from
 * finished tiles. decodeJPEG() and jpegSize() read JPEGs back. runInChild() calls startMeasuring()
 * before the work and peakSinceStart() after it, and the sanitizer in the build decides what these
 * two measure.
 */
#include "tests/support/test_images.h"

// libjpeg's header needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <spng.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string_view>

namespace velto::testing {

namespace {

// Most significant byte first, as PNG and ISO media files store numbers: 300 becomes 00 00 01 2C.
void appendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A PNG chunk is length, type, data and CRC. The length counts the data alone while the CRC covers
// type and data, so `start` is taken after the length is written.
void appendChunk(std::string& out, std::string_view type, std::string_view data) {
  appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.append(type);
  out.append(data);
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  appendBigEndian(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer runs allocation hooks also while a finished thread's memory is freed, when
// the hook's own atomics can no longer be followed, so memory is not measured here: the
// AddressSanitizer and plain builds measure it.
void startMeasuring() {}
std::int64_t peakSinceStart() { return 0; }
#elif defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer, freed memory waits in a quarantine of up to 256 MB that stays
// resident, so the resident size says little; the peak of bytes held on the heap is taken
// instead, through the sanitizer's allocation hooks, which count only while measuring.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}

// Atomic because the hooks run on whichever thread allocates or frees.
std::atomic<bool> measuring = false;
std::atomic<std::int64_t> heldBytes = 0;
std::atomic<std::int64_t> mostHeldBytes = 0;

void onMalloc(const volatile void*, size_t size) {
  if (!measuring) return;
  const std::int64_t held = heldBytes += static_cast<std::int64_t>(size);
  std::int64_t most = mostHeldBytes.load();
  // A failed exchange reloads `most`, so the loop ends once this thread has stored its value or
  // another has stored one at least as high.
  while (held > most && !mostHeldBytes.compare_exchange_weak(most, held)) {
  }
}

// Memory allocated before measuring began is also subtracted when freed, so the count is the
// change since the start and can drop below zero; hence the signed type.
void onFree(const volatile void* pointer) {
  if (measuring) heldBytes -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(pointer));
}

void startMeasuring() {
  // The static installs the hooks once, however often measuring starts; afterwards `measuring`
  // switches them on and off.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
  (void)installed;
  heldBytes = 0;
  mostHeldBytes = 0;
  // Set after both counters are cleared, so that nothing already counted is wiped.
  measuring = true;
}
std::int64_t peakSinceStart() {
  measuring = false;
  return mostHeldBytes.load();
}
#else
// Reads "Name:   123 kB" from /proc/self/status, in bytes.
std::int64_t statusBytes(std::string_view name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The colon must follow at once, or a name would also match a longer one that begins with it.
    // atoll skips the blanks and stops at " kB", so "VmRSS:   123 kB" gives 123 * 1024 = 125952.
    if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':') {
      return std::atoll(line.c_str() + name.size() + 1) * 1024;
    }
  }
  return -1;
}

std::int64_t residentAtStart = 0;

void startMeasuring() {
  // Resets the peak resident size to what is resident now.
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  // Read after the reset; the stream above is a temporary, so it is flushed and closed by the end
  // of its own statement.
  residentAtStart = statusBytes("VmRSS");
}
// VmHWM is the highest resident size since the reset, so the difference is what was added on top
// of the starting size.
std::int64_t peakSinceStart() { return statusBytes("VmHWM") - residentAtStart; }
#endif

}  // namespace

// Without interlacing the rows are made and encoded one at a time, so a large image never needs
// all its pixels in memory. Adam7 goes over the picture in several passes and is given the whole
// of it.
std::string pngImage(int width, int height, const PixelAt& pixel, bool interlaced) {
  spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_option(context, SPNG_IMG_COMPRESSION_LEVEL, 1);
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(width);
  header.height = static_cast<std::uint32_t>(height);
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  header.bit_depth = 8;
  header.interlace_method = interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
  spng_set_ihdr(context, &header);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  int failed = 0;
  if (interlaced) {
    std::vector<unsigned char> image(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixel(x, y, &image[y * rowBytes + x * 4]);
    }
    failed = spng_encode_image(context, image.data(), image.size(), SPNG_FMT_PNG,
                               SPNG_ENCODE_FINALIZE);
  } else {
    // In progressive mode this call only prepares the encoder; the pixels follow row by row, and
    // the finalize flag has the end of the file written after the last one.
    failed = spng_encode_image(context, nullptr, 0, SPNG_FMT_PNG,
                               SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    std::vector<unsigned char> row(rowBytes);
    for (int y = 0; failed == 0 && y < height; ++y) {
      for (int x = 0; x < width; ++x) pixel(x, y, &row[static_cast<std::size_t>(x) * 4]);
      failed = spng_encode_row(context, row.data(), rowBytes);
      // The last row is answered with SPNG_EOI, which marks the end of the image and is no error.
      if (failed == SPNG_EOI) failed = 0;
    }
  }
  std::size_t size = 0;
  int error = 0;
  // The buffer passes to the caller, so it outlives the context and is released with free() once
  // copied.
  void* buffer = failed == 0 ? spng_get_png_buffer(context, &size, &error) : nullptr;
  spng_ctx_free(context);
  if (buffer == nullptr) throw std::runtime_error("libspng could not encode");
  std::string png(static_cast<const char*>(buffer), size);
  std::free(buffer);
  return png;
}

// Makes a PNG whose pixel data inflates to `extraBytes` more than its header calls for. At 100 by
// 10 pixels the header asks for 10 rows of 1 + 400 bytes, 4010 in all; the surplus zeros follow in
// the same zlib stream.
std::string pngExpandingPast(int width, int height, std::size_t extraBytes) {
  std::string header;
  appendBigEndian(header, static_cast<std::uint32_t>(width));
  appendBigEndian(header, static_cast<std::uint32_t>(height));
  // Eight-bit RGBA, not interlaced. The length is given because the zero bytes would otherwise end
  // the string early.
  header += std::string("\x08\x06\x00\x00\x00", 5);

  z_stream stream{};
  deflateInit(&stream, 1);
  std::string compressed;
  std::vector<unsigned char> out(1 << 20);
  const auto feed = [&](const unsigned char* data, std::size_t size, int flush) {
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = static_cast<uInt>(size);
    // deflate is called again as long as it fills the whole output buffer. Space left over means
    // that it has used up the input or, with Z_FINISH, ended the stream.
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, flush);
      compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  };
  // The fixed seed gives the same file on each run. Random bytes hardly compress, so the rows keep
  // about their full size, while the zeros after them shrink to very little.
  std::mt19937 random(11);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4 + 1);
  for (int y = 0; y < height; ++y) {
    row[0] = 0;  // no filter
    for (std::size_t i = 1; i < row.size(); ++i) row[i] = static_cast<unsigned char>(random());
    feed(row.data(), row.size(), Z_NO_FLUSH);
  }
  const std::vector<unsigned char> zeros(1 << 20);
  for (std::size_t left = extraBytes; left > 0;) {
    const std::size_t piece = std::min(left, zeros.size());
    feed(zeros.data(), piece, Z_NO_FLUSH);
    left -= piece;
  }
  feed(nullptr, 0, Z_FINISH);
  deflateEnd(&stream);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  appendChunk(png, "IHDR", header);
  // Splits the stream into IDAT chunks of at most 1 MiB, which a decoder joins again; substr cuts
  // the last one short.
  for (std::size_t at = 0; at < compressed.size(); at += 1 << 20) {
    appendChunk(png, "IDAT", std::string_view(compressed).substr(at, 1 << 20));
  }
  appendChunk(png, "IEND", "");
  return png;
}

std::string jpegImage(int width, int height, const PixelAt& pixel, bool progressive,
                      int quality) {
  // libjpeg's own API, so that the rows are made one at a time.
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The standard handler ends the process on a fatal error, which is why the calls below have no
  // result to check.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates this buffer and may replace it as it grows. `out` and `size` are final only
  // after jpeg_finish_compress, and the caller frees the memory.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs the input colour space set above, and would overwrite the quality and progression if it
  // came after them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  unsigned char rgba[4];
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixel(x, y, rgba);
      // JPEG has no alpha, so the fourth byte is dropped.
      std::memcpy(&row[static_cast<std::size_t>(x) * 3], rgba, 3);
    }
    unsigned char* line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string jpeg(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return jpeg;
}

std::string heicImage(int width, int height, const PixelAt& pixel, int quality) {
  // YCbCr 4:2:0 with BT.601 factors at full range, as cameras write it; each chroma sample
  // is taken from the top-left pixel of its two by two block.
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_image* image = nullptr;
  heif_color_profile_nclx* profile = heif_nclx_color_profile_alloc();
  profile->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
  profile->full_range_flag = 1;
  std::string out;
  // Rounded up so that an odd last column or row still has a chroma sample: a width of 5 needs 3.
  const int chromaWidth = (width + 1) / 2;
  const int chromaHeight = (height + 1) / 2;
  // The chain stops at the first failure. `encoder` and `image` stay null if they were never made,
  // which the clean-up below relies on.
  bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code ==
                heif_error_Ok &&
            heif_encoder_set_lossy_quality(encoder, quality).code == heif_error_Ok &&
            heif_image_create(width, height, heif_colorspace_YCbCr, heif_chroma_420, &image)
                    .code == heif_error_Ok &&
            heif_image_add_plane(image, heif_channel_Y, width, height, 8).code == heif_error_Ok &&
            heif_image_add_plane(image, heif_channel_Cb, chromaWidth, chromaHeight, 8).code ==
                heif_error_Ok &&
            heif_image_add_plane(image, heif_channel_Cr, chromaWidth, chromaHeight, 8).code ==
                heif_error_Ok &&
            heif_image_set_nclx_color_profile(image, profile).code == heif_error_Ok;
  if (ok) {
    // A plane's rows may be longer than its width, so positions are worked out from the strides
    // libheif reports.
    int strides[3] = {0, 0, 0};
    std::uint8_t* planes[3] = {heif_image_get_plane(image, heif_channel_Y, &strides[0]),
                               heif_image_get_plane(image, heif_channel_Cb, &strides[1]),
                               heif_image_get_plane(image, heif_channel_Cr, &strides[2])};
    // Rounding can step out of the byte range: pure blue has a luma of 29.07, so its Cb is 128 +
    // 225.93 / 1.772 = 255.5, and a 256 would wrap to 0 without the clamp.
    const auto level = [](double value) {
      return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    };
    unsigned char rgba[4];
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        pixel(x, y, rgba);
        const double luma = 0.299 * rgba[0] + 0.587 * rgba[1] + 0.114 * rgba[2];
        planes[0][static_cast<std::size_t>(y) * strides[0] + x] = level(luma);
        if (x % 2 == 0 && y % 2 == 0) {
          const std::size_t at = static_cast<std::size_t>(y / 2);
          planes[1][at * strides[1] + x / 2] = level(128 + (rgba[2] - luma) / 1.772);
          planes[2][at * strides[2] + x / 2] = level(128 + (rgba[0] - luma) / 1.402);
        }
      }
    }
    heif_writer writer{};
    writer.writer_api_version = 1;
    // The lambda captures nothing so that it converts to a C function pointer; the output string
    // arrives as `target`, from the &out given to heif_context_write.
    writer.write = [](heif_context*, const void* data, size_t size, void* target) {
      static_cast<std::string*>(target)->append(static_cast<const char*>(data), size);
      return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    ok = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code ==
             heif_error_Ok &&
         heif_context_write(context, &writer, &out).code == heif_error_Ok;
  }
  // Everything is released before the throw, so a failed encode leaks nothing.
  heif_nclx_color_profile_free(profile);
  if (image != nullptr) heif_image_release(image);
  if (encoder != nullptr) heif_encoder_release(encoder);
  heif_context_free(context);
  if (!ok) throw std::runtime_error("libheif could not encode");
  return out;
}

std::string webpImage(int width, int height, const PixelAt& pixel, bool lossless) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixel(x, y, &rgba[(static_cast<std::size_t>(y) * width + x) * 4]);
  }
  std::uint8_t* out = nullptr;
  // The stride is in bytes, four per pixel. Both encoders answer 0 on failure.
  const std::size_t size =
      lossless ? WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out)
               : WebPEncodeRGBA(rgba.data(), width, height, width * 4, 90, &out);
  if (size == 0) throw std::runtime_error("libwebp could not encode");
  std::string webp(reinterpret_cast<const char*>(out), size);
  WebPFree(out);
  return webp;
}

std::string animatedWebp(int canvasWidth, int canvasHeight, const WebpFramePlaced& first,
                         const WebpFramePlaced& second) {
  WebPMux* mux = WebPMuxNew();
  if (mux == nullptr) throw std::runtime_error("libwebpmux could not start");
  const WebPMuxAnimParams animation{0xFFFFFFFF, 0};
  bool ok = WebPMuxSetCanvasSize(mux, canvasWidth, canvasHeight) == WEBP_MUX_OK &&
            WebPMuxSetAnimationParams(mux, &animation) == WEBP_MUX_OK;
  for (const WebpFramePlaced* frame : {&first, &second}) {
    WebPMuxFrameInfo info{};
    info.bitstream = {reinterpret_cast<const std::uint8_t*>(frame->webp.data()),
                      frame->webp.size()};
    // WebP stores frame offsets in units of two pixels, so an odd offset is moved to an even one.
    info.x_offset = frame->x;
    info.y_offset = frame->y;
    info.duration = 100;
    info.id = WEBP_CHUNK_ANMF;
    // With neither disposal nor blending, the second frame replaces the pixels in its own
    // rectangle, transparent ones included, and leaves the rest of the first frame showing.
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = WEBP_MUX_NO_BLEND;
    // The 1 makes the mux copy the frame's data, so it does not depend on `frame` afterwards.
    ok = ok && WebPMuxPushFrame(mux, &info, 1) == WEBP_MUX_OK;
  }
  WebPData out{};
  ok = ok && WebPMuxAssemble(mux, &out) == WEBP_MUX_OK;
  WebPMuxDelete(mux);
  if (!ok) throw std::runtime_error("libwebpmux could not assemble");
  std::string webp(reinterpret_cast<const char*>(out.bytes), out.size);
  WebPDataClear(&out);
  return webp;
}

namespace {

void appendBig16(std::string& out, std::uint32_t value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

// An ISO base media box around `body`; a full box when `version` is given.
std::string heifBox(std::string_view type, std::string_view body, int version = -1,
                    std::uint32_t flags = 0) {
  std::string out;
  // Size and type take 8 bytes; a full box adds 4 for version and flags. The stored size includes
  // the header, so a full box with a 2-byte body says 14.
  const std::size_t header = version < 0 ? 8 : 12;
  appendBigEndian(out, static_cast<std::uint32_t>(header + body.size()));
  out += type;
  if (version >= 0) appendBigEndian(out, (static_cast<std::uint32_t>(version) << 24) | flags);
  out += body;
  return out;
}

// The boxes one after another in `data` (each whole, header included), by type.
std::vector<std::pair<std::string, std::string>> heifBoxes(std::string_view data) {
  std::vector<std::pair<std::string, std::string>> boxes;
  std::size_t at = 0;
  while (at + 8 <= data.size()) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data() + at);
    const std::size_t size = (static_cast<std::size_t>(bytes[0]) << 24) | (bytes[1] << 16) |
                             (bytes[2] << 8) | bytes[3];
    // The format uses sizes 0 and 1 for special cases, which are refused here; a 0 would also keep
    // the loop at the same place for ever.
    if (size < 8 || size > data.size() - at) throw std::runtime_error("a box runs past its end");
    boxes.emplace_back(std::string(data.substr(at + 4, 4)), std::string(data.substr(at, size)));
    at += size;
  }
  return boxes;
}

// Gives the first match as a reference into `boxes`, so the list must outlive it.
const std::string& heifChild(const std::vector<std::pair<std::string, std::string>>& boxes,
                             std::string_view type) {
  for (const auto& [boxType, box] : boxes) {
    if (boxType == type) return box;
  }
  throw std::runtime_error("no " + std::string(type) + " box");
}

}  // namespace

// Builds one large HEIC from small ones without encoding again: it copies each tile's properties
// and coded data and writes new boxes that arrange them in a grid. With fewer tiles than cells the
// tiles repeat in turn, and their data is stored only once.
std::string heicGrid(const std::vector<std::string>& tiles, int columns, int rows, int width,
                     int height) {
  // The grid itself takes an id too, so 256 by 255 (65280 tiles) fits while 256 by 256 does not.
  const auto count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  if (tiles.empty() || columns < 1 || rows < 1 || columns > 256 || rows > 256 ||
      count + 1 > 0xFFFF) {
    throw std::runtime_error("a grid of 1 to 256 tiles a side, named by 16-bit ids");
  }
  // Each tile's properties (its hvcC, ispe, colour) and coded data.
  std::vector<std::string> properties{heifBox("ispe", [&] {
    std::string size;
    appendBigEndian(size, static_cast<std::uint32_t>(width));
    appendBigEndian(size, static_cast<std::uint32_t>(height));
    return size;
  }(), 0)};
  // Property numbers start at 1, and number 1 is the size of the whole picture, placed first
  // above.
  std::vector<std::uint32_t> gridProperties{1};
  std::vector<std::vector<std::uint32_t>> tileProperties;
  std::vector<std::string> coded;
  for (const std::string& tile : tiles) {
    const auto top = heifBoxes(tile);
    // 12 skips the header of a full box, 8 that of a plain one.
    const auto meta = heifBoxes(std::string_view(heifChild(top, "meta")).substr(12));
    const auto iprp = heifBoxes(std::string_view(heifChild(meta, "iprp")).substr(8));
    std::vector<std::uint32_t> indices;
    const auto ipco = heifBoxes(std::string_view(heifChild(iprp, "ipco")).substr(8));
    for (const auto& [type, box] : ipco) {
      // Properties with identical bytes are shared between tiles. insert() may move the vector's
      // contents, so `known` takes the iterator it returns.
      auto known = std::find(properties.begin(), properties.end(), box);
      if (known == properties.end()) known = properties.insert(properties.end(), box);
      const auto index = static_cast<std::uint32_t>(known - properties.begin() + 1);
      // The decoder configuration must be understood; the rest may be ignored.
      indices.push_back(type == "hvcC" ? index | 0x8000 : index);
      // `tileProperties` is empty only during the first tile, so the grid takes its colour from
      // that one.
      if (type == "colr" && tileProperties.empty()) gridProperties.push_back(index);
    }
    tileProperties.push_back(std::move(indices));
    // The whole payload counts as the tile's coded data, so a tile file must hold nothing but its
    // one image there.
    coded.push_back(std::string(heifChild(top, "mdat")).substr(8));
  }

  // Version, flags, then rows and columns each less one, so that 256 fits a byte as 255. Flag 1
  // means that the size follows in 32 bits instead of 16.
  std::string grid{'\0', width > 0xFFFF || height > 0xFFFF ? '\1' : '\0',
                   static_cast<char>(rows - 1), static_cast<char>(columns - 1)};
  if (grid[1] == '\1') {
    appendBigEndian(grid, static_cast<std::uint32_t>(width));
    appendBigEndian(grid, static_cast<std::uint32_t>(height));
  } else {
    appendBig16(grid, static_cast<std::uint32_t>(width));
    appendBig16(grid, static_cast<std::uint32_t>(height));
  }

  // The grid is item 1, tile i item i + 2. Item data lies in the one 'mdat' after 'meta',
  // located by absolute offsets; the meta box is the same size whatever they are.
  const auto meta = [&](std::uint32_t mdatData) {
    std::string infos;
    appendBig16(infos, static_cast<std::uint32_t>(count + 1));
    // The two halves of 0x44 ask for 4-byte offsets and 4-byte lengths; the zero after them means
    // that no base offset is stored.
    std::string locations{'\x44', '\0'};
    appendBig16(locations, static_cast<std::uint32_t>(count + 1));
    std::string derived;
    appendBig16(derived, 1);
    appendBig16(derived, static_cast<std::uint32_t>(count));
    std::string associations;
    appendBigEndian(associations, static_cast<std::uint32_t>(count + 1));
    std::vector<std::uint32_t> tileOffsets;
    // The grid's description comes first in the data, so the first tile begins right after it.
    std::uint32_t offset = mdatData + static_cast<std::uint32_t>(grid.size());
    for (const std::string& data : coded) {
      tileOffsets.push_back(offset);
      offset += static_cast<std::uint32_t>(data.size());
    }
    for (std::size_t i = 0; i <= count; ++i) {
      const auto id = static_cast<std::uint32_t>(i + 1);
      // With two tiles, cells 1, 2 and 3 take tiles 0, 1 and 0; repeated cells point at the same
      // bytes.
      const std::size_t tile = i == 0 ? 0 : (i - 1) % tiles.size();
      std::string info;
      appendBig16(info, id);
      appendBig16(info, 0);
      info += i == 0 ? "grid" : "hvc1";
      info += '\0';
      infos += heifBox("infe", info, 2, i == 0 ? 0 : 1);  // tiles are hidden
      appendBig16(locations, id);
      appendBig16(locations, 0);
      appendBig16(locations, 1);
      appendBigEndian(locations, i == 0 ? mdatData : tileOffsets[tile]);
      appendBigEndian(locations, static_cast<std::uint32_t>(i == 0 ? grid.size()
                                                                  : coded[tile].size()));
      if (i > 0) appendBig16(derived, id);
      const auto& indices = i == 0 ? gridProperties : tileProperties[tile];
      appendBig16(associations, id);
      // The count is one byte, and each number takes 16 bits because 'ipma' is written with flag 1
      // below. The top bit marks the property as essential.
      associations += static_cast<char>(indices.size());
      for (const std::uint32_t index : indices) appendBig16(associations, index);
    }
    std::string handler(4, '\0');
    handler += "pict";
    handler += std::string(13, '\0');
    std::string primary;
    appendBig16(primary, 1);
    std::string propertyBoxes;
    for (const std::string& property : properties) propertyBoxes += property;
    return heifBox("meta",
                   heifBox("hdlr", handler, 0) + heifBox("pitm", primary, 0) +
                       heifBox("iloc", locations, 0) + heifBox("iinf", infos, 0) +
                       heifBox("iref", heifBox("dimg", derived), 0) +
                       heifBox("iprp", heifBox("ipco", propertyBoxes) +
                                           heifBox("ipma", associations, 0, 1)),
                   0);
  };
  const std::string type = heifBox("ftyp", std::string("heic\0\0\0\0mif1heic", 16));
  // A first pass with offset 0 only finds the size of the box. The second can then place the data
  // after 'ftyp', 'meta' and the 8-byte header of 'mdat'.
  const std::size_t metaSize = meta(0).size();
  std::string body = grid;
  for (const std::string& data : coded) body += data;
  return type + meta(static_cast<std::uint32_t>(type.size() + metaSize + 8)) +
         heifBox("mdat", body);
}

std::string heifDeclaringWidth(std::string heif, std::uint32_t width) {
  const std::size_t box = heif.find("ispe");
  if (box == std::string::npos || box + 12 > heif.size()) throw std::runtime_error("no ispe box");
  // `box` is where the type begins: 4 bytes of type and 4 of version and flags put the width at
  // +8. Only the first 'ispe' changes, which in a file from heicGrid() is the whole picture's.
  for (int i = 0; i < 4; ++i) heif[box + 8 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
  return heif;
}

std::optional<DecodedJPEG> decodeJPEG(const std::string& jpeg) {
  tjhandle decoder = tjInitDecompress();
  const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
  DecodedJPEG decoded;
  int subsampling = 0;
  int colours = 0;
  bool ok = tjDecompressHeader3(decoder, data, jpeg.size(), &decoded.width, &decoded.height,
                                &subsampling, &colours) == 0;
  if (ok) {
    decoded.rgb.resize(static_cast<std::size_t>(decoded.width) * decoded.height * 3);
    // A pitch of 0 packs the rows without padding, matching the size given to `rgb`.
    ok = tjDecompress2(decoder, data, jpeg.size(), decoded.rgb.data(), decoded.width, 0,
                       decoded.height, TJPF_RGB, 0) == 0;
  }
  tjDestroy(decoder);
  if (!ok) return std::nullopt;
  return decoded;
}

// Reads the header only, so it answers even when the pixel data after it would not decode.
std::optional<std::pair<int, int>> jpegSize(const std::string& jpeg) {
  tjhandle decoder = tjInitDecompress();
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colours = 0;
  const bool read = tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(jpeg.data()),
                                        jpeg.size(), &width, &height, &subsampling, &colours) == 0;
  tjDestroy(decoder);
  if (!read) return std::nullopt;
  return std::pair{width, height};
}

// Colours change slowly, so the picture compresses well. Red goes up by one every 16 columns and
// wraps after 4096: x = 4095 gives 255, x = 4096 gives 0.
void rampPixel(int x, int y, unsigned char* rgba) {
  rgba[0] = static_cast<unsigned char>(x / 16);
  rgba[1] = static_cast<unsigned char>(y / 16);
  rgba[2] = static_cast<unsigned char>((x + y) / 32);
  rgba[3] = 255;
}

PixelAt noisyBand(int noisyRows) {
  return [noisyRows](int x, int y, unsigned char* rgba) {
    // Runs for noisy rows as well, since it sets the alpha that the noise below leaves alone.
    rampPixel(x, y, rgba);
    if (y >= noisyRows) return;
    // A cheap hash of the position, the same whatever order pixels are asked in.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 2654435761U ^
                      static_cast<std::uint32_t>(y) * 2246822519U;
    h ^= h >> 15;
    h *= 2246822519U;
    h ^= h >> 13;
    for (int c = 0; c < 3; ++c) rgba[c] = static_cast<unsigned char>(h >> (8 * c));
  };
}

ChildRun runInChild(const std::function<std::int64_t()>& work) {
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer stops a child of a process with threads that starts threads of its
  // own, so the work runs here, unmeasured (peakBytes 0).
  startMeasuring();
  const std::int64_t answer = work();
  return ChildRun{.finished = true, .answer = answer, .peakBytes = peakSinceStart()};
#else
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("no fork");
  if (child == 0) {
    close(pipeEnds[0]);
    startMeasuring();
    const std::int64_t answer = work();
    const std::int64_t result[2] = {answer, peakSinceStart()};
    // Sixteen bytes fit in the pipe at once, so the child can finish without waiting for the
    // parent to read.
    const bool written = write(pipeEnds[1], result, sizeof result) == sizeof result;
    // _exit skips the exit handlers and unflushed output buffers copied from the parent, which
    // would otherwise run or be printed twice.
    _exit(written ? 0 : 1);
  }
  // While the parent held this end open, the read below would never see the end of the pipe if the
  // child died without writing.
  close(pipeEnds[1]);
  std::int64_t result[2] = {0, 0};
  const bool read = ::read(pipeEnds[0], result, sizeof result) == sizeof result;
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ChildRun run;
  // Both a complete result and exit status 0 are needed; a child killed by a signal counts as not
  // finished.
  run.finished = read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.answer = result[0];
  run.peakBytes = result[1];
  return run;
#endif
}

}  // namespace velto::testing
