// The text window's kernels (the window colour's tint, text coverage blended
// into a picture and stored in the text layer) against the per-byte blend-table
// model they replace, on random cases: widths around the vector steps, first
// pixels at every alignment, clipping at each edge, colours with channels of
// 0 and 255, coverage of noise, runs and solid blocks, shadow on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graphics/blend_table.h"
#include "graphics/surface.h"
#include "text/glyph_blend.h"
#include "text/text_rows.h"

namespace {

// Each test makes random input, runs a plain per-pixel model on one copy and a kernel on another,
// and requires the two buffers to be equal byte for byte. Whole buffers are compared, so a write
// outside the intended area fails as surely as a wrong value inside it. The models and the kernels
// under test share the table T, so these tests check how it is applied and not what it holds. The
// generators are seeded with constants, so a failing round comes back on the next run.
const auto& T = kBlendTable.t;

// The per-byte forms the kernels replace, kept as the model.
void ModelTint(DibBitmap& b, int x1, int y1, int x2, int y2, uint32_t colour) {
  // The lowest byte of the colour tints the first byte of a pixel. The top channel is not masked,
  // so a colour above 0xFFFFFF would index past the table; RandomColour stays below that.
  const uint8_t* tint[3] = {T[colour & 0xFF], T[(colour >> 8) & 0xFF], T[colour >> 16]};
  // Both corners belong to the rectangle, which is why the test passes x2 - x1 + 1 and y2 - y1 + 1
  // to TintRect.
  for (int y = y1; y <= y2; ++y) {
    uint8_t* p = RowOf(b, y) + 3 * x1;
    for (int x = x1; x <= x2; ++x, p += 3)
      for (int k = 0; k < 3; ++k)
        p[k] = tint[k][p[k]];
  }
}

void ModelBlendGlyphCell(DibBitmap& target, int64_t x, int64_t y, const uint8_t* coverage, int32_t width,
                         int32_t height, uint32_t rgb, bool shadow) {
  const uint8_t* tint[3] = {T[rgb & 0xFF], T[(rgb >> 8) & 0xFF], T[(rgb >> 16) & 0xFF]};
  // Clips the cell to the target. With x = -3, width 10 and a target 8 wide, i runs from 3 to 9
  // and lands on pixels 0 to 6.
  const int64_t i0 = std::max<int64_t>(0, -x), i1 = std::min<int64_t>(width, target.width - x);
  const int64_t j0 = std::max<int64_t>(0, -y), j1 = std::min<int64_t>(height, target.height - y);
  for (int64_t j = j0; j < j1; ++j) {
    uint8_t* row = RowOf(target, static_cast<int32_t>(y + j));
    const uint8_t* cov = coverage + j * width;
    // Left to right matters: a pixel takes the shadow of its left neighbour before its own
    // coverage is blended. The other way round, the shadow would darken text already drawn. A
    // column clipped off at the left is never visited, so it casts no shadow on pixel 0.
    for (int64_t i = i0; i < i1; ++i) {
      const uint8_t c = cov[i];
      uint8_t* p = row + 3 * (x + i);
      for (int k = 0; k < 3; ++k)
        p[k] = static_cast<uint8_t>(std::min(255, T[p[k]][255 - c] + tint[k][c]));
      // The limit is the target's edge and not the cell's, so the last column of a cell shades one
      // pixel beyond it.
      if (shadow && x + i + 1 < target.width)
        for (int k = 0; k < 3; ++k)
          p[3 + k] = T[p[3 + k]][255 - c];
    }
  }
}

void ModelStore(uint8_t* layer, uint8_t* map, const uint8_t* coverage, int count, uint32_t rgb) {
  const uint8_t* tint[3] = {T[rgb & 0xFF], T[(rgb >> 8) & 0xFF], T[(rgb >> 16) & 0xFF]};
  for (int i = 0; i < count; ++i) {
    // Zero coverage leaves both the layer and the map as they were; any other value replaces them
    // without blending.
    if (coverage[i] == 0) continue;
    map[i] = coverage[i];
    for (int k = 0; k < 3; ++k)
      layer[3 * i + k] = tint[k][coverage[i]];
  }
}

std::vector<BlendKernel> Kernels() {
  std::vector<BlendKernel> kernels{BlendKernel::Table};
  if (BlendKernelAvailable(BlendKernel::Avx2)) kernels.push_back(BlendKernel::Avx2);
  return kernels;
}

// One time in three the colour comes from the list; otherwise each channel is 0 or 255 with a
// chance of about a quarter each, or else a random byte.
uint32_t RandomColour(std::mt19937& random) {
  // Channels of 0 and 255 take their own paths in the vector kernels.
  const uint32_t special[] = {0x000000, 0xFFFFFF, 0x999999, 0xFF0000, 0x00FF80, 0x01FE7F, 0xFFFF00};
  if (random() % 3 == 0) return special[random() % 7];
  uint32_t colour = 0;
  for (int k = 0; k < 3; ++k) {
    const uint32_t pick = random() % 4;
    colour |= (pick == 0 ? 0 : pick == 1 ? 255 : random() % 256) << (8 * k);
  }
  return colour;
}

// Coverage of the kinds glyphs have: blank runs, solid runs, edges of any value.
std::vector<uint8_t> RandomCoverage(std::mt19937& random, size_t n) {
  std::vector<uint8_t> coverage(n);
  size_t at = 0;
  while (at < n) {
    // Runs of 1 to 24 ignore the cell's width, so they may cross row ends; the last one is cut at
    // n.
    const size_t run = 1 + random() % 24;
    const int kind = int(random() % 4);
    for (size_t i = at; i < std::min(n, at + run); ++i)
      coverage[i] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(random());
    at += run;
  }
  return coverage;
}

DibBitmap RandomPicture(std::mt19937& random, int width, int height) {
  DibBitmap b;
  // A fatal ASSERT needs a function returning void, so EXPECT is used here.
  EXPECT_TRUE(CreateDibBitmap(b, width, height, 24));
  for (uint8_t& v : b.pixels)
    v = uint8_t(random());
  return b;
}

TEST(TextRows, TintEqualsThePerByteTable) {
  std::mt19937 random(11);
  for (BlendKernel kernel : Kernels())
    for (int round = 0; round < 600; ++round) {
      const int width = 1 + int(random() % 90), height = 1 + int(random() % 6);
      DibBitmap picture = RandomPicture(random, width, height);
      DibBitmap expected = picture;
      // x2 lies between x1 and the last column: with width 10 and x1 = 7 it is 7, 8 or 9.
      const int x1 = int(random() % width), x2 = x1 + int(random() % (width - x1));
      const int y1 = int(random() % height), y2 = y1 + int(random() % (height - y1));
      const uint32_t colour = RandomColour(random);
      ModelTint(expected, x1, y1, x2, y2, colour);
      // The stride is negative because the next row down the picture lies at a lower address.
      TintRect(kernel, RowOf(picture, y1) + 3 * x1, -ptrdiff_t(picture.stride), y2 - y1 + 1, x2 - x1 + 1,
               colour);
      ASSERT_EQ(picture.pixels, expected.pixels)
          << "kernel " << int(kernel) << " colour " << std::hex << colour << std::dec << " x " << x1 << "-"
          << x2 << " width " << width;
    }
}

// BlendGlyphCell (the best kernel) and each kernel by itself, on cells placed
// anywhere on a small picture, partly outside it on any side.
TEST(TextRows, GlyphBlendEqualsThePerByteTable) {
  std::mt19937 random(12);
  for (int round = 0; round < 1500; ++round) {
    const int width = 8 + int(random() % 80), height = 4 + int(random() % 20);
    const int cellW = 1 + int(random() % 40), cellH = 1 + int(random() % 12);
    // The cast comes before the subtraction because the generator's result is unsigned and would
    // wrap. With width 8 and cellW 10, x runs from -5 to 12, and from 8 on the cell is wholly
    // outside.
    const int64_t x = int64_t(random() % (width + cellW)) - cellW / 2;
    const int64_t y = int64_t(random() % (height + cellH)) - cellH / 2;
    const std::vector<uint8_t> coverage = RandomCoverage(random, size_t(cellW) * cellH);
    const uint32_t colour = RandomColour(random);
    const bool shadow = random() % 4 != 0;
    const DibBitmap picture = RandomPicture(random, width, height);
    DibBitmap expected = picture;
    ModelBlendGlyphCell(expected, x, y, coverage.data(), cellW, cellH, colour, shadow);

    DibBitmap drawn = picture;
    BlendGlyphCell(drawn, x, y, coverage.data(), cellW, cellH, colour, shadow);
    ASSERT_EQ(drawn.pixels, expected.pixels) << "cell " << cellW << "x" << cellH << " at " << x << "," << y
                                             << " shadow " << shadow << " colour " << std::hex << colour;

    // Each kernel on the part of the cell inside the picture.
    const int64_t i0 = std::max<int64_t>(0, -x), i1 = std::min<int64_t>(cellW, width - x);
    const int64_t j0 = std::max<int64_t>(0, -y), j1 = std::min<int64_t>(cellH, height - y);
    // A cell wholly outside leaves nothing to hand to a kernel; the check above has already shown
    // that BlendGlyphCell leaves the picture unchanged.
    if (i0 >= i1 || j0 >= j1) continue;
    for (BlendKernel kernel : Kernels()) {
      DibBitmap byKernel = picture;
      // The kernel gets clipped bounds, but the coverage stride stays cellW. The last flag says
      // whether a pixel exists to take the final column's shadow: with width 20, x = 15 and cellW
      // 8, i1 is 5 and x + i1 is 20, so it is false.
      BlendCoverageRect(kernel, RowOf(byKernel, int32_t(y + j0)) + 3 * (x + i0), -ptrdiff_t(byKernel.stride),
                        coverage.data() + j0 * cellW + i0, cellW, int(j1 - j0), int(i1 - i0), shadow,
                        shadow && x + i1 < width, colour);
      ASSERT_EQ(byKernel.pixels, expected.pixels) << "kernel " << int(kernel) << " cell " << cellW << "x"
                                                  << cellH << " at " << x << "," << y << " shadow " << shadow;
    }
  }
}

TEST(TextRows, CoverageStoreEqualsThePerByteTable) {
  std::mt19937 random(13);
  for (BlendKernel kernel : Kernels())
    for (int round = 0; round < 800; ++round) {
      const int count = 1 + int(random() % 70), rows = 1 + int(random() % 4);
      const int offset = int(random() % 8); // where the run starts in its row
      // Up to seven pixels before the run and three after it keep their noise, which exposes a
      // kernel that writes too far.
      const int rowPixels = count + offset + int(random() % 4);
      const std::vector<uint8_t> coverage = RandomCoverage(random, size_t(count) * rows);
      std::vector<uint8_t> layer(size_t(rowPixels) * 3 * rows), map(size_t(rowPixels) * rows);
      for (uint8_t& v : layer)
        v = uint8_t(random());
      for (uint8_t& v : map)
        v = uint8_t(random());
      std::vector<uint8_t> layerExpected = layer, mapExpected = map;
      const uint32_t colour = RandomColour(random);
      for (int j = 0; j < rows; ++j)
        ModelStore(layerExpected.data() + (size_t(j) * rowPixels + offset) * 3,
                   mapExpected.data() + size_t(j) * rowPixels + offset, coverage.data() + size_t(j) * count,
                   count, colour);
      // The layer's stride is in bytes, three per pixel, while the map has one byte per pixel.
      // Coverage rows are packed, so count is both their stride and their width.
      StoreCoverageRect(kernel, layer.data() + size_t(offset) * 3, ptrdiff_t(rowPixels) * 3,
                        map.data() + offset, rowPixels, coverage.data(), count, rows, count, colour);
      ASSERT_EQ(layer, layerExpected) << "kernel " << int(kernel) << " count " << count;
      ASSERT_EQ(map, mapExpected) << "kernel " << int(kernel) << " count " << count;
    }
}

} // namespace
