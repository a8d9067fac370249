// Reads Windows cursor files. A file holds a directory of pictures, each a
// device-independent bitmap of twice its height: the colour picture, then a
// one-bit mask whose set bits are transparent (or, over a colour that is not
// black, invert the screen: drawn here as opaque black, which window systems
// can show). Every offset and size is checked against the file.
#include "platform/cursor_file.h"

#include <cstdlib>

namespace {

struct Reader {
  const std::vector<uint8_t>& bytes;
  bool has(size_t at, size_t count) const { return at <= bytes.size() && count <= bytes.size() - at; }
  uint32_t u16(size_t at) const { return bytes[at] | (uint32_t(bytes[at + 1]) << 8); }
  uint32_t u32(size_t at) const { return u16(at) | (u16(at + 2) << 16); }
};

struct Entry {
  int width;
  int height;
  int hotX;
  int hotY;
  size_t offset;
  size_t size;
};

constexpr int kLargest = 256;

// Row length in bytes of a bottom-up bitmap row of bits per pixel.
size_t Stride(int width, int bits) { return (static_cast<size_t>(width) * bits + 31) / 32 * 4; }

bool ReadBitmap(const Reader& r, const Entry& e, PointerImage& image) {
  if (!r.has(e.offset, 40) || e.size < 40 || !r.has(e.offset, e.size)) return false;
  const size_t at = e.offset;
  const uint32_t header = r.u32(at);
  const int32_t width = static_cast<int32_t>(r.u32(at + 4));
  const int32_t doubled = static_cast<int32_t>(r.u32(at + 8));
  const uint32_t bits = r.u16(at + 14), compression = r.u32(at + 16);
  uint32_t colours = r.u32(at + 32);
  if (header < 40 || header > e.size || width <= 0 || width > kLargest || doubled <= 0 || doubled % 2 != 0 ||
      doubled / 2 > kLargest || compression != 0)
    return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  const int height = doubled / 2;
  if (bits <= 8 && colours == 0) colours = 1u << bits;
  if (bits > 8) colours = 0;
  if (colours > 256) return false;
  const size_t palette = at + header;
  const size_t colourRows = palette + size_t{colours} * 4;
  const size_t colourStride = Stride(width, static_cast<int>(bits)), maskStride = Stride(width, 1);
  const size_t maskRows = colourRows + colourStride * height;
  const size_t end = maskRows + maskStride * height;
  if (end > at + e.size || !r.has(at, end - at)) return false;

  image.width = width;
  image.height = height;
  image.hotX = std::abs(e.hotX) < width ? e.hotX : 0;
  image.hotY = std::abs(e.hotY) < height ? e.hotY : 0;
  image.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  // Old 32-bit cursors leave the alpha bytes 0 and use the mask.
  bool anyAlpha = false;
  if (bits == 32)
    for (int y = 0; y < height && !anyAlpha; ++y)
      for (int x = 0; x < width && !anyAlpha; ++x)
        anyAlpha = r.bytes[colourRows + y * colourStride + x * 4 + 3] != 0;

  for (int y = 0; y < height; ++y) {
    const size_t row = colourRows + static_cast<size_t>(height - 1 - y) * colourStride;
    const size_t mask = maskRows + static_cast<size_t>(height - 1 - y) * maskStride;
    for (int x = 0; x < width; ++x) {
      uint8_t b = 0, g = 0, red = 0, alpha = 255;
      if (bits == 32 || bits == 24) {
        const size_t p = row + static_cast<size_t>(x) * (bits / 8);
        b = r.bytes[p];
        g = r.bytes[p + 1];
        red = r.bytes[p + 2];
        if (bits == 32 && anyAlpha) alpha = r.bytes[p + 3];
      } else {
        const size_t bit = static_cast<size_t>(x) * bits;
        const uint32_t index = (r.bytes[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index >= colours) return false;
        const size_t c = palette + size_t{index} * 4;
        b = r.bytes[c];
        g = r.bytes[c + 1];
        red = r.bytes[c + 2];
      }
      const bool masked = (r.bytes[mask + x / 8] >> (7 - x % 8)) & 1;
      if (!(bits == 32 && anyAlpha) && masked) {
        if (b == 0 && g == 0 && red == 0)
          alpha = 0;
        else
          b = g = red = 0; // an inverting pixel
      }
      uint8_t* out = image.rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
      out[0] = red;
      out[1] = g;
      out[2] = b;
      out[3] = alpha;
    }
  }
  return true;
}

bool IsPng(const Reader& r, const Entry& e) {
  return r.has(e.offset, 4) && r.bytes[e.offset] == 0x89 && r.bytes[e.offset + 1] == 'P' &&
         r.bytes[e.offset + 2] == 'N' && r.bytes[e.offset + 3] == 'G';
}

} // namespace

bool ReadCursorFile(const std::vector<uint8_t>& bytes, PointerImage& image) {
  const Reader r{bytes};
  if (!r.has(0, 6) || r.u16(0) != 0) return false;
  const uint32_t type = r.u16(2), count = r.u16(4);
  if ((type != 1 && type != 2) || count == 0 || !r.has(6, size_t{count} * 16)) return false;
  // Windows shows cursors at 32 x 32: take the entry nearest to that size.
  bool found = false;
  Entry best{};
  int bestDistance = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = 6 + size_t{i} * 16;
    Entry e{};
    e.width = bytes[at] == 0 ? kLargest : bytes[at];
    e.height = bytes[at + 1] == 0 ? kLargest : bytes[at + 1];
    e.hotX = type == 2 ? static_cast<int>(r.u16(at + 4)) : e.width / 2;
    e.hotY = type == 2 ? static_cast<int>(r.u16(at + 6)) : e.height / 2;
    e.size = r.u32(at + 8);
    e.offset = r.u32(at + 12);
    if (IsPng(r, e)) continue;
    const int distance = std::abs(e.width - 32) + std::abs(e.height - 32);
    if (!found || distance < bestDistance) {
      best = e;
      bestDistance = distance;
      found = true;
    }
  }
  if (!found) return false;
  if (!ReadBitmap(r, best, image)) {
    image = PointerImage{};
    return false;
  }
  return true;
}
