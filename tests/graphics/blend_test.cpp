#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graphics/blend_row.h"
#include "graphics/blend_table.h"

namespace {

TEST(BlendTable, HoldsTheRoundedDownProducts) {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) ASSERT_EQ(kBlendTable.t[a][b], a * b / 255) << a << " " << b;
  EXPECT_EQ(kBlendTable.t[255][77], 77);
  EXPECT_EQ(kBlendTable.t[128][255], 128);
  EXPECT_EQ(kBlendTable.t[128][128], 64);
  EXPECT_EQ(kBlendTable.t[254][254], 253);
}

// The vector kernels divide with a multiply and a shift; it must agree for
// every value a product of two bytes can take, and a little beyond.
TEST(BlendTable, DivisionByShiftIsExact) {
  for (uint32_t x = 0; x <= 65535; ++x) ASSERT_EQ(DivideBy255(x), x / 255) << x;
  // The one-multiply form of the vector kernels, for every weight that fits 16 bits.
  for (uint32_t x = 0; x < 256; ++x)
    for (uint32_t w = 0; w < 255; ++w) ASSERT_EQ((x * (257 * w + 1)) >> 16, kBlendTable.t[x][w]) << x << " " << w;
}

std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t n) {
  std::vector<uint8_t> bytes(n);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// A mask row of the kinds pictures have: noise, runs wholly opaque or wholly
// transparent (which the vector kernels skip or copy), and runs of one value.
std::vector<uint8_t> MaskRow(std::mt19937& random, size_t bytes) {
  std::vector<uint8_t> mask = RandomBytes(random, bytes);
  size_t at = 0;
  while (at < bytes) {
    const size_t run = 1 + random() % 120;
    const int kind = int(random() % 4);
    const uint8_t value = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(random());
    for (size_t i = at; i < std::min(bytes, at + run); ++i)
      if (kind < 3) mask[i] = value;
    at += run;
  }
  return mask;
}

// Each vector kernel this processor has, against the table, on rows of every
// length around the vector steps.
TEST(BlendRows, VectorKernelsEqualTheTable) {
  int kernels = 0;
  for (BlendKernel kernel : {BlendKernel::Avx2}) {
    if (!BlendKernelAvailable(kernel)) continue;
    ++kernels;
    std::mt19937 random(7);
    for (int opacity : {-1, 0, 1, 100, 128, 254, 255}) {
      uint8_t alphaOfMask[256];
      for (int m = 0; m < 256; ++m) alphaOfMask[m] = opacity == -1 ? 255 - m : kBlendTable.t[255 - m][opacity];
      for (int pixels = 0; pixels <= 200; ++pixels) {
        const std::vector<uint8_t> src = RandomBytes(random, 3 * pixels + 1);
        const std::vector<uint8_t> mask = MaskRow(random, 3 * pixels + 1);
        std::vector<uint8_t> fast = RandomBytes(random, 3 * pixels + 1), table = fast;
        BlendMaskRow(kernel, fast.data(), src.data(), mask.data(), pixels, opacity, alphaOfMask);
        BlendMaskRow(BlendKernel::Table, table.data(), src.data(), mask.data(), pixels, opacity, alphaOfMask);
        ASSERT_EQ(fast, table) << "mask, kernel " << int(kernel) << " opacity " << opacity << " pixels " << pixels;
      }
    }
    for (int alpha = 0; alpha < 256; ++alpha) {
      const size_t bytes = 7 * alpha % 300;
      const std::vector<uint8_t> src = RandomBytes(random, bytes + 1);
      std::vector<uint8_t> fast = RandomBytes(random, bytes + 1), table = fast;
      BlendConstRow(kernel, fast.data(), src.data(), bytes, alpha);
      BlendConstRow(BlendKernel::Table, table.data(), src.data(), bytes, alpha);
      ASSERT_EQ(fast, table) << "constant, kernel " << int(kernel) << " alpha " << alpha;
    }
    const uint8_t key[3] = {0x10, 0x20, 0x30};
    for (int alpha : {255, 0, 1, 128, 254}) {
      for (int pixels = 0; pixels <= 120; ++pixels) {
        std::vector<uint8_t> src = RandomBytes(random, 3 * pixels + 1);
        // Key pixels alone and in runs, and pixels that differ from it in one channel.
        for (int i = 0; i < pixels; ++i) {
          const unsigned pick = random() % 6;
          if (pick < 3) std::copy(key, key + 3, src.begin() + 3 * i);
          if (pick == 3) src[3 * i + random() % 3] ^= 1;
        }
        std::vector<uint8_t> fast = RandomBytes(random, 3 * pixels + 1), table = fast;
        BlendKeyRow(kernel, fast.data(), src.data(), pixels, key, alpha);
        BlendKeyRow(BlendKernel::Table, table.data(), src.data(), pixels, key, alpha);
        ASSERT_EQ(fast, table) << "key, kernel " << int(kernel) << " alpha " << alpha << " pixels " << pixels;
      }
    }
  }
  if (kernels == 0) GTEST_SKIP() << "no vector kernel on this processor: only the table runs";
  EXPECT_TRUE(BlendKernelAvailable(BestBlendKernel()));
}

TEST(BlendRows, TableKernelsBlendSourceOverTarget) {
  const uint8_t src[6] = {255, 0, 100, 200, 10, 20};
  uint8_t dst[6] = {0, 255, 50, 0, 0, 0};
  const uint8_t mask[6] = {0, 0, 0, 255, 255, 255};  // first pixel opaque, second transparent
  uint8_t inverse[256];
  for (int m = 0; m < 256; ++m) inverse[m] = static_cast<uint8_t>(255 - m);
  BlendMaskRow(BlendKernel::Table, dst, src, mask, 2, -1, inverse);
  const uint8_t expected[6] = {255, 0, 100, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(dst[i], expected[i]) << i;
  uint8_t half[2] = {0, 255};
  const uint8_t white[2] = {255, 0};
  BlendConstRow(BlendKernel::Table, half, white, 2, 128);
  EXPECT_EQ(half[0], 128);  // T[255][128] + T[0][127]
  EXPECT_EQ(half[1], 127);  // T[0][128] + T[255][127]
}

}  // namespace
