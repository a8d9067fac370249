/*
 * Converts between BMP bytes in memory and a DibBitmap. The reader takes header fields at fixed
 * offsets, bounds the sizes they imply, then copies palette and pixels; the writer lays out a
 * 54-byte header followed by the bitmap's rows. Both go through the little-endian helpers, so
 * neither depends on alignment or host byte order.
 */
#include "graphics/archive_bmp.h"

#include <cstring>

namespace {

uint32_t Little32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Pictures larger than this are refused rather than allocated.
constexpr uint64_t kMaxPixelBytes = uint64_t(1) << 30;

}  // namespace

// Every false return leaves the picture empty. Zero or negative heights are refused, so top-down
// files are not read.
bool ReadBmpBytes(const uint8_t* data, size_t size, DecodedPicture& picture) {
  picture = DecodedPicture{};
  if (size < 54) return false;
  const int32_t width = int32_t(Little32(data + 18));
  const int32_t height = int32_t(Little32(data + 22));
  const unsigned bits = unsigned(data[28]) | (unsigned(data[29]) << 8);
  const uint32_t compression = Little32(data + 30);
  const uint32_t coloursUsed = Little32(data + 46);
  if (width <= 0 || height <= 0) return false;
  unsigned paletteCount = 0;
  switch (bits) {
    case 1:
      paletteCount = 2;
      break;
    case 4:
      paletteCount = 16;
      break;
    case 8:
      paletteCount = 256;
      break;
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }
  // Rows are padded to four bytes: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12. The 64-bit
  // arithmetic keeps large headers from wrapping before the limit check.
  const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
  const uint64_t imageBytes = stride * uint64_t(height);
  if (imageBytes > kMaxPixelBytes) return false;

  uint64_t pixelsAt = 54;
  if (paletteCount) {
    const uint64_t listed = coloursUsed ? coloursUsed : paletteCount;
    // Surplus entries are dropped but still skipped: 300 listed at 8 bits keeps 256 and puts the
    // pixels at 54 + 1200 = 1254.
    const uint64_t kept = listed < paletteCount ? listed : paletteCount;
    if (54 + 4 * kept > size) return false;
    picture.palette.assign(data + 54, data + 54 + 4 * kept);
    pixelsAt = 54 + 4 * listed;
  }
  DibBitmap& bitmap = picture.bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.bitCount = int(bits);
  bitmap.stride = int(stride);
  bitmap.pixels.assign(size_t(imageBytes), 0);
  if (compression == 0) {
    // Testing pixelsAt first keeps the unsigned subtraction from wrapping.
    if (pixelsAt > size || imageBytes > size - pixelsAt) {
      picture = DecodedPicture{};
      return false;
    }
    std::memcpy(bitmap.pixels.data(), data + pixelsAt, size_t(imageBytes));
  }
  return true;
}

std::vector<uint8_t> WriteBmpBytes(const DibBitmap& bitmap) {
  const uint32_t imageBytes = uint32_t(bitmap.stride) * uint32_t(bitmap.height);
  // The zero fill also supplies the header fields not set below, compression among them.
  std::vector<uint8_t> out(54 + size_t(imageBytes), 0);
  uint8_t* h = out.data();
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, 54 + imageBytes);
  Put32(h + 10, 54);
  Put32(h + 14, 40);
  Put32(h + 18, uint32_t(bitmap.width));
  Put32(h + 22, uint32_t(bitmap.height));
  Put16(h + 26, 1);
  Put16(h + 28, uint32_t(bitmap.bitCount));
  if (imageBytes) std::memcpy(h + 54, bitmap.pixels.data(), imageBytes);
  return out;
}
