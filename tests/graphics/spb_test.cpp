// The SPB decoder against hand-built streams and against a plain decoder
// written straight from the format's description.
#include "graphics/spb.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../support/archive_fixture.h"

namespace {

// Pixel (x, y counted from the top) as 0xRRGGBB.
uint32_t Pixel(const DibBitmap& b, int x, int y) {
  // Rows lie bottom up and each pixel is stored blue, green, red. In a 1 x 2 picture with stride
  // 4, the top pixel (y = 0) therefore starts at byte 4.
  const uint8_t* p = b.pixels.data() + size_t(b.height - 1 - y) * b.stride + 3 * x;
  return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// The format as described, with pixels addressed by coordinates. Returns the
// pixels row by row from the top (0xRRGGBB), or nothing when the bits run out.
std::vector<uint32_t> ReferenceDecode(const std::string& stream, int& width, int& height) {
  // One bit position runs through the whole stream. Planes and groups follow each other without
  // byte alignment, so nothing may round it up in between.
  size_t pos = 0;
  const size_t total = stream.size() * 8;
  bool short_ = false;
  // Reads n bits, the highest bit of each byte first. Past the end it supplies zeros and only sets
  // short_, so the loops below still finish the plane before the shortage is acted on.
  auto take = [&](unsigned n) {
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i, ++pos) {
      if (pos >= total) {
        short_ = true;
        v <<= 1;
        continue;
      }
      v = (v << 1) | ((uint8_t(stream[pos / 8]) >> (7 - pos % 8)) & 1);
    }
    return v;
  };
  width = int(take(16));
  height = int(take(16));
  std::vector<uint32_t> pixels(size_t(width) * height, 0);
  for (int plane = 0; plane < 3; ++plane) {
    // The walk turns at the end of each row. For 3 x 2 it is (0,0) (1,0) (2,0) (2,1) (1,1) (0,1),
    // so a group can straddle two rows.
    std::vector<std::pair<int, int>> order;
    for (int y = 0; y < height; ++y)
      for (int i = 0; i < width; ++i) order.push_back({y % 2 ? width - 1 - i : i, y});
    // OR is enough to store a value because the pixels start at zero and the walk visits each one
    // once per plane. Plane 0 lands in the low byte, blue.
    auto set = [&](size_t k, uint8_t v) {
      const auto [x, y] = order[k];
      pixels[size_t(y) * width + x] |= uint32_t(v) << (8 * plane);
    };
    // The plane's first value is stored raw in 8 bits and starts afresh, with nothing carried over
    // from the plane before. At least one pixel must exist here.
    uint8_t v = uint8_t(take(8));
    set(0, v);
    for (size_t k = 1; k < order.size(); k += 4) {
      const unsigned c = take(3);
      // Codes 1 to 6 mean fields of 3 to 8 bits. Code 7 spends one more bit to choose between 1
      // and 2 bits, and code 0 has no fields at all, so its n goes unused.
      unsigned n = c + 2;
      if (c == 7) n = take(1) ? 2 : 1;
      for (size_t j = 0; j < 4; ++j) {
        if (c != 0) {
          // Narrow fields are signed steps folded into the low bit: 1, 2, 3, 4 mean +1, -1, +2,
          // -2. The casts wrap the result at 256. Only an 8-bit field replaces the value outright.
          const uint32_t f = take(n);
          if (n == 8)
            v = uint8_t(f);
          else if (f & 1)
            v = uint8_t(v + (f + 1) / 2);
          else
            v = uint8_t(v - f / 2);
        }
        // The last group may reach beyond the picture. Its surplus fields must still be read, or
        // the next plane would start at the wrong bit.
        if (k + j < order.size()) set(k + j, v);
      }
    }
    // This is stricter than DecodeSpb: even missing surplus fields in the last plane give an empty
    // result here.
    if (short_) return {};
  }
  return pixels;
}

struct SpbCase {
  const char* what;
  int width, height;
  std::string bits;                // after the size
  std::vector<uint32_t> expected;  // rows from the top, 0xRRGGBB
};

// The stream's header: width, then height, 16 bits each with the high bit first.
std::string Size(int w, int h) { return Bits(uint32_t(w), 16) + Bits(uint32_t(h), 16); }

TEST(Spb, HandBuiltStreams) {
  // In the surplus case, for example, plane 0 starts at 5 and the field 011 (3) adds 2, giving 7
  // for the second pixel. The three 001 fields after it belong to no pixel.
  const std::vector<SpbCase> cases = {
      {"one pixel: the three planes are blue, green and red",
       1,
       1,
       Bits(0x11, 8) + Bits(0x22, 8) + Bits(0x33, 8),
       {0x332211}},
      {"a repeat group fills four pixels, also across the turn at the end of a row",
       3,
       2,
       // plane 0: v=10; code 0 covers (1,0) (2,0) then (2,1) (1,1); code 7 b=1 (2 bits), +1 for (0,1), 3
       // surplus.
       Bits(10, 8) + "000 " + "111 1 " + "01 00 00 00 " +
           // plane 1: all zero; plane 2: all zero
           Bits(0, 8) + "000 000 " + Bits(0, 8) + "000 000",
       {10, 10, 10, 11, 10, 10}},
      {"odd fields add, even fields subtract, modulo 256",
       5,
       1,
       // v=255; n=3: f=1 -> 0, f=2 -> 255, f=3 -> 1, f=4 -> 255
       Bits(255, 8) + "001 " + "001 010 011 100 " + Bits(0, 8) + "000 " + Bits(0, 8) + "000",
       {0xFF, 0x00, 0xFF, 0x01, 0xFF}},
      {"8-bit fields are values, not changes",
       5,
       1,
       Bits(7, 8) + "110 " + Bits(200, 8) + Bits(3, 8) + Bits(0, 8) + Bits(255, 8) + Bits(0, 8) + "000 " +
           Bits(0, 8) + "000",
       {7, 200, 3, 0, 255}},
      {"1-bit fields: code 7 with b = 0",
       5,
       1,
       Bits(0, 8) + "111 0 1 1 0 1 " + Bits(0, 8) + "000 " + Bits(0, 8) + "000",
       {0, 1, 2, 2, 3}},
      {"surplus fields of a plane's last group are read and dropped before the next plane",
       2,
       1,
       Bits(5, 8) + "001 011 001 001 001 " + Bits(0x40, 8) + "000 " + Bits(0x80, 8) + "000",
       {0x804005, 0x804007}},
      {"serpentine rows: row 1 runs from right to left",
       2,
       3,
       // plane 0 values along the walk: 0 1 | 2 3 | 4 5 -> rows (0 1) (3 2) (4 5)
       Bits(0, 8) + "111 1 01 01 01 01 " + "111 1 01 00 00 00 " + Bits(0, 8) + "000 000 " + Bits(0, 8) +
           "000 000",
       {0, 1, 3, 2, 4, 5}},
  };
  for (const SpbCase& c : cases) {
    const std::string stream = BitBytes(Size(c.width, c.height) + c.bits);
    DibBitmap picture;
    ASSERT_TRUE(DecodeSpb(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), picture)) << c.what;
    ASSERT_EQ(picture.width, c.width) << c.what;
    ASSERT_EQ(picture.height, c.height) << c.what;
    EXPECT_EQ(picture.bitCount, 24);
    EXPECT_EQ(picture.stride % 4, 0);
    std::vector<uint32_t> got;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) got.push_back(Pixel(picture, x, y));
    EXPECT_EQ(got, c.expected) << c.what;
    // The plain decoder has to meet the hand-worked values too, since the random test below uses
    // it as the measure.
    int w = 0, h = 0;
    EXPECT_EQ(ReferenceDecode(stream, w, h), c.expected) << c.what << " (reference)";
  }
}

TEST(Spb, RowsAreStoredBottomUpWithZeroPadding) {
  // 1 x 2: the top pixel is the last row in memory.
  const std::string stream =
      BitBytes(Size(1, 2) + Bits(1, 8) + "111 0 1 0 0 0 " + Bits(9, 8) + "000 " + Bits(9, 8) + "000");
  DibBitmap picture;
  ASSERT_TRUE(DecodeSpb(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), picture));
  ASSERT_EQ(picture.stride, 4);
  // The field 1 raises blue from 1 to 2 for the lower pixel, which comes first in memory. Each
  // row's fourth byte is padding.
  const std::vector<uint8_t> expected = {2, 9, 9, 0, 1, 9, 9, 0};
  EXPECT_EQ(picture.pixels, expected);
}

TEST(Spb, DamagedStreamsGiveNoPicture) {
  const std::string fourValues = Bits(1, 8) + Bits(2, 8) + Bits(3, 8) + Bits(4, 8);
  // Six pixels need two groups per plane after the first value. Plane 0 fills bits 32 to 109, so a
  // cut after 9 bytes (72 bits) falls inside its first group.
  const std::string good = BitBytes(Size(3, 2) + Bits(10, 8) + "110 " + fourValues + "110 " + fourValues +
                                    Bits(0, 8) + "000 000 " + Bits(0, 8) + "000 000");
  auto decodes = [](const std::string& s) {
    DibBitmap picture;
    const bool ok = DecodeSpb(reinterpret_cast<const uint8_t*>(s.data()), s.size(), picture);
    // A refused stream must also leave the picture without pixels.
    EXPECT_EQ(ok, !picture.pixels.empty());
    return ok;
  };
  EXPECT_TRUE(decodes(good));
  EXPECT_FALSE(decodes(good.substr(0, 3))) << "no room for the size";
  EXPECT_FALSE(decodes(good.substr(0, 9))) << "the first plane is cut";
  // The 64 zero bits are more than an empty picture could use, so the refusal comes from the size
  // and not from a short stream.
  EXPECT_FALSE(decodes(BitBytes(Size(0, 5) + Bits(0, 64)))) << "width 0";
  EXPECT_FALSE(decodes(BitBytes(Size(5, 0) + Bits(0, 64)))) << "height 0";
  // Even with nothing but repeat groups, at 3 bits for four pixels, this size would need about 400
  // MB per plane.
  EXPECT_FALSE(decodes(BitBytes(Size(65535, 65535) + Bits(0, 32)))) << "a huge size with a few bytes";
}

TEST(Spb, OnlyTheLastPlanesSurplusFieldsMayBeMissing) {
  // 2 x 1, red plane with a last group of 8-bit fields: one real field, three surplus.
  const std::string head =
      Size(2, 1) + Bits(1, 8) + "000 " + Bits(2, 8) + "000 " + Bits(3, 8) + "110 " + Bits(77, 8);
  const std::string withSurplus = BitBytes(head + Bits(0, 24));
  const std::string withoutSurplus = BitBytes(head);
  // The head is 73 bits long and so takes 10 bytes. Dropping the last one leaves 72 bits, which
  // cuts the final bit of the field 77 that the second pixel needs.
  const std::string withoutThePixel = BitBytes(head).substr(0, BitBytes(head).size() - 1);
  DibBitmap picture;
  ASSERT_TRUE(DecodeSpb(reinterpret_cast<const uint8_t*>(withSurplus.data()), withSurplus.size(), picture));
  EXPECT_EQ(Pixel(picture, 1, 0), 0x4D0201u);
  ASSERT_TRUE(
      DecodeSpb(reinterpret_cast<const uint8_t*>(withoutSurplus.data()), withoutSurplus.size(), picture));
  EXPECT_EQ(Pixel(picture, 1, 0), 0x4D0201u);
  EXPECT_FALSE(
      DecodeSpb(reinterpret_cast<const uint8_t*>(withoutThePixel.data()), withoutThePixel.size(), picture));
}

TEST(Spb, AgreesWithThePlainDecoderOnRandomStreams) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(99);
  for (int round = 0; round < 400; ++round) {
    // The first 350 rounds stay at 13 x 13 or less, where partly filled last groups and row turns
    // are frequent. The last 50 go up to 300 x 200.
    const int w = 1 + int(random() % (round < 350 ? 13 : 300));
    const int h = 1 + int(random() % (round < 350 ? 13 : 200));
    // Random groups with a bias towards each code, so that every code is frequent in some round.
    std::string bits = Size(w, h);
    const unsigned favourite = random() % 8;
    // The pixels after the first, in fours, rounded up: 1 pixel gives 0 groups and 3 x 2 gives (6
    // - 1 + 3) / 4 = 2.
    const size_t groups = (size_t(w) * h - 1 + 3) / 4;
    for (int plane = 0; plane < 3; ++plane) {
      bits += Bits(random() % 256, 8);
      for (size_t g = 0; g < groups; ++g) {
        const unsigned c = random() % 3 ? favourite : random() % 8;
        bits += Bits(c, 3);
        unsigned n = c + 2;
        if (c == 7) {
          const unsigned b = random() % 2;
          bits += Bits(b, 1);
          n = b ? 2 : 1;
        }
        // Four fields are written even when the last group needs fewer, because the plain decoder
        // counts missing surplus as a short stream.
        if (c != 0)
          for (int k = 0; k < 4; ++k) bits += Bits(random() & ((1u << n) - 1), n);
      }
    }
    const std::string stream = BitBytes(bits);
    int rw = 0, rh = 0;
    const std::vector<uint32_t> expected = ReferenceDecode(stream, rw, rh);
    // An empty result would mean that the generator above wrote too few bits, not that DecodeSpb
    // is wrong.
    ASSERT_FALSE(expected.empty());
    DibBitmap picture;
    ASSERT_TRUE(DecodeSpb(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), picture)) << round;
    std::vector<uint32_t> got;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) got.push_back(Pixel(picture, x, y));
    ASSERT_EQ(got, expected) << "round " << round << " size " << w << "x" << h;
  }
}

}  // namespace
