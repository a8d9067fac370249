/*
 * Creates, clears, fills, copies and reads pictures stored as bottom-up rows. Creation puts the
 * size and bit count into the info header, from which the allocation derives stride, byte count,
 * block and pixels; a refusal leaves no picture. A non-empty block marks a picture as present, so
 * the fill, copy and pixel functions test it before touching any row. They reach rows through
 * RowOf, which turns a y counted from the top into the stored order.
 */
#include "graphics/surface.h"

#include <algorithm>
#include <cstring>

namespace {

// No picture of the engine comes near these; they keep a corrupt header from
// asking for gigabytes.
constexpr int32_t kMaxDimension = 32767;
constexpr int64_t kMaxImageBytes = int64_t(256) << 20;

void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
// Shifting byte by byte gives little-endian order on any host: 0x12345678 is stored as 78 56 34
// 12.
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

// 0 and -1 differ for the allocation: 0 means a valid picture without a palette, a negative count
// is refused.
int32_t PaletteCountFor(int32_t bitCount) {
  switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 16:
    case 24:
    case 32: return 0;
    default: return -1;
  }
}

bool AllocateDibBitmap(DibBitmap& b) {
  const BitmapInfoHeader& info = b.infoHeader;
  const int32_t palette = PaletteCountFor(info.bitCount);
  if (palette < 0 || info.width <= 0 || info.height <= 0 || info.width > kMaxDimension ||
      info.height > kMaxDimension)
    return false;
  // Rounds the row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, hence 4 words or 16
  // bytes.
  const int64_t stride = ((int64_t(info.width) * info.bitCount + 31) / 32) * 4;
  const int64_t bytes = stride * info.height;
  // Checked before any field is written, so a refusal leaves b as it was. The limit also lets the
  // byte count fit the 32-bit imageBytes.
  if (bytes > kMaxImageBytes) return false;
  b.width = info.width;
  b.height = info.height;
  b.bitCount = info.bitCount;
  b.stride = static_cast<int32_t>(stride);
  b.imageBytes = static_cast<int32_t>(bytes);
  b.paletteCount = palette;
  // 40 bytes for 24-bit pictures, 1064 for 8-bit ones. From here on HasPicture is true.
  b.block.assign(kInfoHeaderBytes + 4 * static_cast<size_t>(palette), 0);
  uint8_t* h = b.block.data();
  PutLe32(h, info.size);
  PutLe32(h + 4, static_cast<uint32_t>(info.width));
  PutLe32(h + 8, static_cast<uint32_t>(info.height));
  PutLe16(h + 12, info.planes);
  PutLe16(h + 14, info.bitCount);
  PutLe32(h + 16, info.compression);
  PutLe32(h + 20, info.sizeImage);
  PutLe32(h + 24, static_cast<uint32_t>(info.xPelsPerMeter));
  PutLe32(h + 28, static_cast<uint32_t>(info.yPelsPerMeter));
  PutLe32(h + 32, info.clrUsed);
  PutLe32(h + 36, info.clrImportant);
  b.pixels.assign(static_cast<size_t>(bytes), 0);
  return true;
}

bool CreateDibBitmap(DibBitmap& b, int32_t width, int32_t height, int32_t bitCount) {
  FreeDibBitmap(b);
  b.infoHeader = BitmapInfoHeader{};
  b.infoHeader.width = width;
  b.infoHeader.height = height;
  b.infoHeader.bitCount = static_cast<uint16_t>(bitCount);
  // The range is tested on the full value because the header field keeps only 16 bits: 65560 would
  // otherwise pass as 24.
  if (bitCount < 0 || bitCount > 0xFFFF || !AllocateDibBitmap(b)) {
    FreeDibBitmap(b);
    return false;
  }
  return true;
}

void FreeDibBitmap(DibBitmap& b) {
  b = DibBitmap{};
}

bool CreateSurface(Surface& surface, int32_t width, int32_t height, int32_t bitCount) {
  FreeSurface(surface);
  return CreateDibBitmap(surface.bitmap, width, height, bitCount);
}

void FreeSurface(Surface& surface) {
  FreeDibBitmap(surface.bitmap);
  surface.tag.clear();
}

// Unlike FreeSurface, this also resets the mode, opacity, key and animation fields to their
// defaults.
void ClearSurface(Surface& surface) { surface = Surface{}; }

int32_t DisplayWidth(const Surface& surface) {
  // A cell count of 0 or less counts as one cell, which keeps the division defined. A width of 400
  // with 4 cells gives 100, or 50 in alpha mode.
  const int32_t cells = surface.cellCount > 0 ? surface.cellCount : 1;
  const int32_t w = surface.bitmap.width / cells;
  return surface.mode == kModeAlpha ? w / 2 : w;
}

void FillSurface(Surface& surface, uint32_t rgb) {
  DibBitmap& b = surface.bitmap;
  if (!HasPicture(b)) return;
  if (b.bitCount != 24) {
    // Writes the low byte of rgb over the whole buffer, row padding included.
    std::fill(b.pixels.begin(), b.pixels.end(), static_cast<uint8_t>(rgb));
    return;
  }
  FillRect(surface, 0, 0, b.width - 1, b.height - 1, rgb);
}

void FillRect(Surface& surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb) {
  DibBitmap& b = surface.bitmap;
  if (!HasPicture(b) || b.bitCount != 24) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, b.width - 1);
  y2 = std::min(y2, b.height - 1);
  if (x1 > x2 || y1 > y2) return;
  const uint8_t blue = rgb & 0xFF, green = (rgb >> 8) & 0xFF, red = (rgb >> 16) & 0xFF;
  const size_t bytes = static_cast<size_t>(x2 - x1 + 1) * 3;
  // Taken after the cut, so x1 and y1 lie inside the picture.
  uint8_t* first = RowOf(b, y1) + 3 * x1;
  // Equal components need no pixel pattern, so each row is a plain memset. Other colours are
  // written once into the first row, which is then copied to the rest.
  if (blue == green && green == red) {
    for (int32_t y = y1; y <= y2; ++y) std::memset(RowOf(b, y) + 3 * x1, blue, bytes);
    return;
  }
  for (size_t i = 0; i < bytes; i += 3) {
    first[i] = blue;
    first[i + 1] = green;
    first[i + 2] = red;
  }
  for (int32_t y = y1 + 1; y <= y2; ++y) std::memcpy(RowOf(b, y) + 3 * x1, first, bytes);
}

void CopyRect(const Surface& source, int32_t sx, int32_t sy, Surface& target, int32_t dx, int32_t dy, int32_t w,
              int32_t h) {
  const DibBitmap& s = source.bitmap;
  DibBitmap& d = target.bitmap;
  if (!HasPicture(s) || !HasPicture(d) || d.bitCount != 24 || (s.bitCount != 24 && s.bitCount != 8)) return;
  // Cut in 64 bits: script coordinates may be anywhere in the 32-bit range.
  int64_t x0 = sx, y0 = sy, tx = dx, ty = dy, cw = w, ch = h;
  // Cuts one axis. A negative start on one side moves the other side's start by the same amount,
  // so pixels stay paired: src -3, dst 1, len 10 becomes src 0, dst 4, len 7. The second step can
  // only raise src, so neither start is negative afterwards; len may end at 0 or below, which the
  // caller tests.
  const auto cut = [](int64_t& src, int64_t& dst, int64_t& len, int64_t srcSize, int64_t dstSize) {
    if (src < 0) { dst -= src; len += src; src = 0; }
    if (dst < 0) { src -= dst; len += dst; dst = 0; }
    len = std::min({len, srcSize - src, dstSize - dst});
  };
  cut(x0, tx, cw, s.width, d.width);
  cut(y0, ty, ch, s.height, d.height);
  if (cw <= 0 || ch <= 0) return;
  const uint8_t* palette = PaletteOf(s);
  // Within one picture, copy the rows in the order that reads every source row
  // before it is overwritten.
  const bool upwards = &s == &d && ty > y0;
  for (int64_t n = 0; n < ch; ++n) {
    const int64_t j = upwards ? ch - 1 - n : n;
    const uint8_t* from = RowOf(s, static_cast<int32_t>(y0 + j));
    uint8_t* to = RowOf(d, static_cast<int32_t>(ty + j)) + 3 * tx;
    if (s.bitCount == 24) {
      // When both rectangles share a row, the byte ranges can overlap, which memmove allows and
      // memcpy does not.
      std::memmove(to, from + 3 * x0, static_cast<size_t>(cw) * 3);
    } else {
      from += x0;
      // Copies blue, green and red of the 4-byte palette entry and leaves out the reserved byte.
      for (int64_t i = 0; i < cw; ++i, to += 3) std::memcpy(to, palette + 4 * from[i], 3);
    }
  }
}

// The view points into the surface's own pixels, so it must not outlive them or a reallocation.
// Its first byte belongs to the bottom row.
FrameView ViewOf(const Surface& surface) {
  const DibBitmap& b = surface.bitmap;
  return FrameView{b.pixels.data(), b.width, b.height, b.stride};
}

uint32_t PixelAt(const Surface& surface, int32_t x, int32_t y) {
  const DibBitmap& b = surface.bitmap;
  if (!HasPicture(b) || x < 0 || y < 0 || x >= b.width || y >= b.height) return 0;
  const uint8_t* row = RowOf(b, y);
  const uint8_t* p = nullptr;
  switch (b.bitCount) {
    case 24: p = row + 3 * x; break;
    case 32: p = row + 4 * x; break;
    case 8: p = PaletteOf(b) + 4 * row[x]; break;
    // Two pixels share a byte, the left one in the high half: 0xA3 holds index 10 at even x and 3
    // at odd x.
    case 4: p = PaletteOf(b) + 4 * ((row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F); break;
    // The leftmost of eight pixels is the highest bit, so x = 0 shifts by 7 and x = 7 by 0.
    case 1: p = PaletteOf(b) + 4 * ((row[x / 8] >> (7 - x % 8)) & 1); break;
    // 16-bit pictures can be created but read as 0 here.
    default: return 0;
  }
  return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

void SetPixel(Surface& surface, int32_t x, int32_t y, uint32_t rgb) {
  DibBitmap& b = surface.bitmap;
  if (!HasPicture(b) || b.bitCount != 24 || x < 0 || y < 0 || x >= b.width || y >= b.height) return;
  uint8_t* p = RowOf(b, y) + 3 * x;
  p[0] = rgb & 0xFF;
  p[1] = (rgb >> 8) & 0xFF;
  p[2] = (rgb >> 16) & 0xFF;
}
