#include "graphics/spb.h"

#include <algorithm>

#include <cstring>

namespace {

struct Bits {
  const uint8_t* p;
  const uint8_t* end;
  uint64_t bits = 0;  // the next bits, most significant first
  unsigned count = 0;
  uint64_t padding = 0;  // zero bytes supplied after the end of the data

  // At least 56 valid bits afterwards; past the end of the data zeros are supplied.
  void refill() {
    if (end - p >= 8) {
      uint64_t v;
      std::memcpy(&v, p, 8);
      bits |= __builtin_bswap64(v) >> count;
      p += (63 - count) >> 3;
      count |= 56;
      return;
    }
    while (count <= 56) {
      uint64_t byte = 0;
      if (p < end)
        byte = *p++;
      else
        ++padding;
      bits |= byte << (56 - count);
      count += 8;
    }
  }
  uint32_t take(unsigned n) {  // 1 <= n <= count
    const uint32_t v = uint32_t(bits >> (64 - n));
    bits <<= n;
    count -= n;
    return v;
  }
  // Bits consumed so far that came from beyond the data.
  uint64_t overrun(const uint8_t* start, size_t size) const {
    const uint64_t consumed = (uint64_t(p - start) + padding) * 8 - count;
    return consumed > uint64_t(size) * 8 ? consumed - uint64_t(size) * 8 : 0;
  }
};

// The change of value for an odd field f: +(f + 1) / 2; for an even one: -f / 2.
struct DeltaTable {
  uint8_t delta[256];
  constexpr DeltaTable() : delta{} {
    for (unsigned f = 0; f < 256; ++f) delta[f] = uint8_t((f & 1) ? (f + 1) / 2 : 256 - f / 2);
  }
};
constexpr DeltaTable kDelta;

// Where the serpentine walk of one plane stands: byte offset of the current
// pixel, the step to the next one in its row, and the pixels left after it.
struct Walk {
  uint8_t* base;
  ptrdiff_t offset;
  ptrdiff_t step;
  ptrdiff_t stride;
  int left;
  int width;

  void put(uint8_t v) {
    base[offset] = v;
    if (left) {
      offset += step;
      --left;
    } else {
      offset -= stride;  // the next row from the top is the previous one in memory
      step = -step;
      left = width - 1;
    }
  }
  void put4(const uint8_t* v) {
    if (left >= 4) {
      base[offset] = v[0];
      base[offset + step] = v[1];
      base[offset + 2 * step] = v[2];
      base[offset + 3 * step] = v[3];
      offset += 4 * step;
      left -= 4;
      return;
    }
    put(v[0]);
    put(v[1]);
    put(v[2]);
    put(v[3]);
  }
};

// A group's field width and header length, by the header's first four bits
// (the 3-bit code and, for code 7, the bit after it). Code 0 has fields of
// no bits, which read as 0: no change.
struct GroupHead {
  uint8_t fieldBits;
  uint8_t headBits;
};
struct GroupHeads {
  GroupHead byFirstFour[16];
  constexpr GroupHeads() : byFirstFour{} {
    for (unsigned i = 0; i < 16; ++i) {
      const unsigned code = i >> 1;
      if (code == 0)
        byFirstFour[i] = {0, 3};
      else if (code == 7)
        byFirstFour[i] = {uint8_t(1 + (i & 1)), 4};
      else
        byFirstFour[i] = {uint8_t(code + 2), 3};
    }
  }
};
constexpr GroupHeads kGroupHeads;

// Reads one group's header and four fields into out, starting from value v;
// fieldBits receives the width of each field. Free of branches on the data,
// since the codes of a picture follow each other unpredictably.
inline uint8_t DecodeGroup(Bits& in, uint8_t v, uint8_t* out, unsigned& fieldBits) {
  if (in.count < 36) in.refill();
  uint64_t bits = in.bits;
  const GroupHead head = kGroupHeads.byFirstFour[bits >> 60];
  bits <<= head.headBits;
  const unsigned n = head.fieldBits;
  // 8-bit fields are values, narrower ones changes.
  const uint8_t keep = n == 8 ? 0x00 : 0xFF;
  for (int k = 0; k < 4; ++k) {
    const unsigned f = unsigned((bits >> (63 - n)) >> 1);
    bits <<= n;
    v = uint8_t((uint8_t(v + kDelta.delta[f]) & keep) | (f & ~keep));
    out[k] = v;
  }
  in.bits = bits;
  in.count -= head.headBits + 4 * n;
  fieldBits = n;
  return v;
}

}  // namespace

bool ReadSpbSize(const uint8_t* data, size_t size, int& width, int& height) {
  if (size < 4) return false;
  width = (data[0] << 8) | data[1];
  height = (data[2] << 8) | data[3];
  return true;
}

uint64_t SpbMaximumBytes(int width, int height) {
  const uint64_t pixels = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
  // 36 bits a group, rounded up to 5 bytes; two bytes of slack per plane.
  return 4 + 3 * (3 + (pixels / 4 + 1) * 5);
}

uint64_t SpbMinimumBytes(int width, int height) {
  const uint64_t pixels = uint64_t(width) * uint64_t(height);
  const uint64_t groups = pixels ? (pixels - 1 + 3) / 4 : 0;
  const uint64_t bits = 32 + 3 * (8 + 3 * groups);
  return (bits + 7) / 8;
}

bool DecodeSpb(const uint8_t* data, size_t size, DibBitmap& picture) {
  picture = DibBitmap{};
  int width = 0, height = 0;
  if (!ReadSpbSize(data, size, width, height) || width == 0 || height == 0) return false;
  // Refuse before allocating when the data cannot hold the picture.
  if (SpbMinimumBytes(width, height) > size) return false;

  DibBitmap result;
  if (!CreateDibBitmap(result, width, height, 24)) return false;

  Bits in{data + 4, data + size};
  const uint64_t pixels = uint64_t(width) * uint64_t(height);
  for (int plane = 0; plane < 3; ++plane) {
    Walk walk{result.pixels.data(),
              ptrdiff_t(height - 1) * result.stride + plane,
              3,
              result.stride,
              width - 1,
              width};
    in.refill();
    uint8_t v = uint8_t(in.take(8));
    walk.put(v);
    uint64_t remaining = pixels - 1;
    uint8_t group[4];
    unsigned fieldBits = 0;
    while (remaining >= 4) {
      v = DecodeGroup(in, v, group, fieldBits);
      walk.put4(group);
      remaining -= 4;
    }
    uint64_t surplusBits = 0;
    if (remaining) {
      // The last group's surplus fields are read and dropped.
      v = DecodeGroup(in, v, group, fieldBits);
      for (uint64_t k = 0; k < remaining; ++k) walk.put(group[k]);
      surplusBits = (4 - remaining) * fieldBits;
    }
    // Every pixel must come from the data; only the surplus fields at the
    // very end of the last plane may lie beyond it.
    const uint64_t over = in.overrun(data, size);
    if (over > (plane == 2 ? surplusBits : 0)) return false;
  }
  picture = std::move(result);
  return true;
}
