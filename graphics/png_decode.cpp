// PNG decoding through libpng's transforms: every colour type and depth is
// expanded to 8-bit blue, green, red and alpha (a transparent colour becomes
// alpha, 16-bit samples keep their high byte, no gamma is applied, as the
// samples are shown as stored), interlaced files are put together by libpng.
// libpng reports damage by a long jump back into DecodeRows.
#include "graphics/png_decode.h"

#include <png.h>

#include <cstring>

namespace {

// Pictures larger than this many pixels are refused rather than allocated.
constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;
constexpr uint32_t kMaxDimension = 32767;

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->size - reader->pos) png_error(png, "truncated");
  std::memcpy(out, reader->data + reader->pos, length);
  reader->pos += length;
}

void IgnoreWarning(png_structp, png_const_charp) {}
void FailOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Reads the whole picture into bgra (4 bytes a pixel, top-down). This frame
// holds nothing with a destructor across the long jump: the buffers live in
// the caller.
bool DecodeRows(png_structp png, png_infop info, MemoryReader& reader, std::vector<uint8_t>& bgra,
                std::vector<png_bytep>& rows, PngPicture& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_set_user_limits(png, kMaxDimension, kMaxDimension);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
  if (width == 0 || height == 0 || uint64_t(width) * height > kMaxPixels) return false;
  out.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER); // no effect where alpha is present
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(width) * 4) return false;
  bgra.resize(size_t(width) * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = bgra.data() + size_t(y) * width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  out.width = int(width);
  out.height = int(height);
  return true;
}

} // namespace

bool DecodePng(const uint8_t* data, size_t size, PngPicture& out) {
  out = PngPicture{};
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailOnError, IgnoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  MemoryReader reader{data, size, 0};
  std::vector<uint8_t> bgra;
  std::vector<png_bytep> rows;
  const bool decoded = DecodeRows(png, info, reader, bgra, rows, out);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!decoded) {
    out = PngPicture{};
    return false;
  }
  out.stride = ((out.width * 24 + 31) / 32) * 4;
  out.pixels.assign(size_t(out.stride) * out.height, 0);
  if (out.hasAlpha) out.alpha.resize(size_t(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* src = bgra.data() + size_t(y) * out.width * 4;
    uint8_t* row = out.pixels.data() + size_t(out.height - 1 - y) * out.stride;
    for (int x = 0; x < out.width; ++x) {
      std::memcpy(row + 3 * x, src + 4 * x, 3);
      if (out.hasAlpha) out.alpha[size_t(y) * out.width + x] = src[4 * x + 3];
    }
  }
  return true;
}
