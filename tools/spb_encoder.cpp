/*
 * Codes a 24-bit picture into an SPB bit stream. After width and height, each of the three colour
 * planes is walked in serpentine order and written as one raw byte followed by groups of four
 * pixels. DeltaField turns a group's changes into fields, and BitsFor helps find the one width all
 * four share. Each change starts from the pixel before it, so the groups depend on their order.
 */
#include "tools/spb_encoder.h"

#include <algorithm>

#include "tools/bit_writer.h"

namespace {

// The field that changes v into target within n < 8 bits: odd fields add
// (f + 1) / 2, even ones subtract f / 2.
unsigned DeltaField(uint8_t v, uint8_t target) {
  // From 250 to 4, d is 10 and the field 19; from 10 to 8, d is 254, s is -2 and the field 4.
  const int d = int(uint8_t(target - v));  // 0..255, the change modulo 256
  const int s = d <= 128 ? d : d - 256;    // -127..128
  return s > 0 ? unsigned(2 * s - 1) : unsigned(-2 * s);
}

unsigned BitsFor(unsigned field) {
  unsigned n = 0;
  while (field >> n) ++n;
  return n;
}

}  // namespace

std::vector<uint8_t> EncodeSpb(const DibBitmap& picture) {
  const int width = picture.width, height = picture.height;
  if (picture.bitCount != 24 || width <= 0 || height <= 0 || width > 65535 || height > 65535) return {};
  if (picture.pixels.size() < size_t(picture.stride) * size_t(height)) return {};
  BitWriter out;
  out.put(uint32_t(width), 16);
  out.put(uint32_t(height), 16);
  const size_t count = size_t(width) * size_t(height);
  std::vector<uint8_t> walk(count);
  for (int plane = 0; plane < 3; ++plane) {
    // The plane's values in serpentine order, rows from the top.
    size_t at = 0;
    for (int y = 0; y < height; ++y) {
      // The picture's rows lie bottom-up, so y = 0 reads the last one in memory.
      const uint8_t* row = picture.pixels.data() + size_t(height - 1 - y) * size_t(picture.stride) + plane;
      if (y % 2 == 0)
        for (int x = 0; x < width; ++x) walk[at++] = row[3 * x];
      else
        for (int x = width - 1; x >= 0; --x) walk[at++] = row[3 * x];
    }
    uint8_t v = walk[0];
    out.put(v, 8);
    for (size_t i = 1; i < count; i += 4) {
      uint8_t values[4];
      // Past the end the last value repeats, which adds changes of 0 and no width.
      for (size_t k = 0; k < 4; ++k) values[k] = i + k < count ? walk[i + k] : (k ? values[k - 1] : v);
      unsigned fields[4];
      unsigned need = 0;
      uint8_t current = v;
      for (size_t k = 0; k < 4; ++k) {
        fields[k] = DeltaField(current, values[k]);
        need = std::max(need, BitsFor(fields[k]));
        current = values[k];
      }
      if (need == 0) {
        out.put(0, 3);
      } else if (need <= 2) {
        out.put(7, 3);
        out.put(need - 1, 1);
      } else if (need <= 7) {
        out.put(need - 2, 3);
      } else {
        // At eight bits the values themselves are written, not their changes.
        need = 8;
        out.put(6, 3);
      }
      if (need)
        for (size_t k = 0; k < 4; ++k) out.put(need == 8 ? values[k] : fields[k], need);
      v = values[3];
    }
  }
  return out.finish();
}
