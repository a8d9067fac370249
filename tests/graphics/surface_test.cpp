/*
 * Checks the picture buffer that sprites are drawn from: how its rows are laid out, what creating,
 * freeing and clearing reset, and how fills and copies are cut at the edges. Small pictures come
 * from the graphics helpers, one operation is run on them, and the result is read back through
 * PixelAt or Pixels, which count rows from the top. Some tests look at the raw bytes instead,
 * where rows are stored bottom-up.
 */
#include "graphics/surface.h"

#include <gtest/gtest.h>

#include "graphics_helpers.h"

namespace {

TEST(Surface, RowsArePaddedToFourBytes) {
  struct Case {
    int32_t width, bits, stride;
  };
  // The stride is the row's bits rounded up to whole 32-bit units: 5 pixels of 24 bits are 15
  // bytes, padded to 16, and 33 pixels of 1 bit need 5 bytes, padded to 8.
  const Case cases[] = {{1, 24, 4}, {2, 24, 8},  {3, 24, 12}, {4, 24, 12}, {5, 24, 16}, {1, 8, 4},
                        {5, 8, 8},  {3, 4, 4},   {9, 4, 8},   {33, 1, 8},  {32, 1, 4},  {3, 32, 12}};
  for (const Case& c : cases) {
    Surface s;
    ASSERT_TRUE(CreateSurface(s, c.width, 3, c.bits)) << c.width << "x" << c.bits;
    EXPECT_EQ(s.bitmap.stride, c.stride) << c.width << "x" << c.bits;
    EXPECT_EQ(s.bitmap.imageBytes, c.stride * 3);
    EXPECT_EQ(s.bitmap.pixels.size(), size_t(c.stride * 3));
    EXPECT_EQ(s.bitmap.paletteCount, PaletteCountFor(c.bits));
    // The block holds a 40-byte header followed by 4 bytes for each palette entry.
    EXPECT_EQ(s.bitmap.block.size(), size_t(40 + 4 * PaletteCountFor(c.bits)));
  }
}

TEST(Surface, RowZeroIsTheTopRowAtTheEndOfTheBuffer) {
  Surface s = Picture({{0x0A0B0C, 0x000000}, {0x000000, 0x010203}});
  // Bottom-up: the top row is stored last, blue first.
  const uint8_t* top = s.bitmap.pixels.data() + s.bitmap.stride;
  EXPECT_EQ(top[0], 0x0C);
  EXPECT_EQ(top[1], 0x0B);
  EXPECT_EQ(top[2], 0x0A);
  // The bottom row comes first in the buffer, and its second pixel starts at byte 3 with blue.
  EXPECT_EQ(s.bitmap.pixels[3], 0x03);
  EXPECT_EQ(PixelAt(s, 1, 1), 0x010203u);
}

TEST(Surface, CreateRefusesImpossiblePictures) {
  // Starting from a real picture shows that a refused call still drops the old one.
  Surface s = Filled(2, 2, 0xFFFFFF);
  // The last case would need rows of 98304 bytes, 3221127168 bytes in all, which is more than an
  // int32_t can hold.
  const std::tuple<int, int, int> cases[] = {{0, 1, 24}, {1, 0, 24}, {-1, 4, 24},     {4, -1, 24},
                                             {1, 1, 7},  {1, 1, 0},  {100000, 1, 24}, {32767, 32767, 24}};
  for (auto [w, h, bits] : cases) {
    EXPECT_FALSE(CreateSurface(s, w, h, bits)) << w << "x" << h << "x" << bits;
    EXPECT_FALSE(HasPicture(s));
    EXPECT_TRUE(s.bitmap.pixels.empty());
  }
}

TEST(Surface, CreateFreesTheOldPictureAndItsTag) {
  Surface s = Filled(4, 4, 0xFFFFFF);
  s.tag.assign(":a;sprite.bmp");
  s.mode = kModeAlpha;
  s.opacity = 40;
  ASSERT_TRUE(CreateSurface(s, 2, 3));
  EXPECT_EQ(s.tag.size, 0);
  EXPECT_EQ(s.bitmap.width, 2);
  EXPECT_EQ(s.bitmap.height, 3);
  // A new picture starts out black.
  EXPECT_EQ(PixelAt(s, 1, 2), 0u);
  EXPECT_EQ(s.mode, kModeAlpha);  // drawing attributes stay
  EXPECT_EQ(s.opacity, 40);
  FreeSurface(s);
  EXPECT_FALSE(HasPicture(s));
  EXPECT_EQ(s.opacity, 40);
}

TEST(Surface, ClearRestoresTheClearedState) {
  // Each field gets a value other than its cleared one, so a reset that ClearSurface leaves out
  // shows up below.
  Surface s = Filled(6, 2, 0xFFFFFF);
  s.tag.assign("x.bmp");
  s.stepTime = 99;
  s.stepDirection = -1;
  s.cellCount = 3;
  s.cell = 2;
  s.opacity = 10;
  s.mode = kModeAlpha;
  s.stepInterval = -1;
  s.cellDurations = {1, 2, 3};
  s.loopMode = kLoopBackAndForth;
  ClearSurface(s);
  EXPECT_EQ(s.tag.size, 0);
  EXPECT_EQ(s.stepTime, 0u);
  EXPECT_EQ(s.stepDirection, 1);
  EXPECT_EQ(s.cellCount, 1);
  EXPECT_FALSE(HasPicture(s));
  EXPECT_EQ(s.opacity, -1);
  EXPECT_EQ(s.mode, kModeCopy);
  EXPECT_EQ(s.cell, 0);
  EXPECT_EQ(s.stepInterval, 0);
  EXPECT_EQ(s.loopMode, kLoopWrap);
  EXPECT_TRUE(s.cellDurations.empty());
}

TEST(Surface, DisplaySizeFollowsCellsAndAlpha) {
  Surface s = Filled(120, 30, 0);
  struct Case {
    int32_t cells, mode, width;
  };
  // The width is divided by the cells and, in alpha mode, halved for the mask: 120 / 4 / 2 = 15.
  // Division rounds down, 120 / 7 giving 17, and a count of 0 is treated as 1.
  for (const Case& c : {Case{1, kModeCopy, 120}, Case{3, kModeCopy, 40}, Case{1, kModeAlpha, 60},
                        Case{4, kModeAlpha, 15}, Case{7, kModeLeftUp, 17}, Case{0, kModeCopy, 120}}) {
    s.cellCount = c.cells;
    s.mode = c.mode;
    EXPECT_EQ(DisplayWidth(s), c.width) << c.cells << " cells, mode " << c.mode;
    EXPECT_EQ(DisplayHeight(s), 30);
  }
}

TEST(Surface, FillRectIsCutToThePicture) {
  Surface s = Filled(4, 3, 0x000000);
  // The last two coordinates are a corner that is itself filled: columns -2 to 1 and rows 1 to 10
  // are cut to columns 0 to 1 and rows 1 to 2.
  FillRect(s, -2, 1, 1, 10, 0x123456);
  EXPECT_EQ(Pixels(s), (std::vector<std::vector<uint32_t>>{
                           {0, 0, 0, 0}, {0x123456, 0x123456, 0, 0}, {0x123456, 0x123456, 0, 0}}));
  // The left edge 3 lies beyond the right edge 2. The edges are not swapped, or pixel (3, 0) would
  // turn white.
  FillRect(s, 3, 0, 2, 2, 0xFFFFFF);  // empty
  FillRect(s, 5, 0, 9, 2, 0xFFFFFF);  // outside
  EXPECT_EQ(PixelAt(s, 3, 0), 0u);
}

TEST(Surface, CopyRectLeavesOutWhatFallsOutsideEitherPicture) {
  const Surface src = Picture({{1, 2, 3}, {4, 5, 6}});
  Surface dst = Filled(4, 3, 0xEEEEEE);
  const uint32_t E = 0xEEEEEE;
  // Cutting does not shift the rest: target column 0 stays as it was and source column 0 lands in
  // column 1.
  CopyRect(src, -1, 0, dst, 0, 0, 4, 2);  // source column -1 does not exist
  EXPECT_EQ(Pixels(dst), (std::vector<std::vector<uint32_t>>{{E, 1, 2, 3}, {E, 4, 5, 6}, {E, E, E, E}}));
  dst = Filled(4, 3, E);
  // Source column 1 would go to column -1 and is dropped, so the 6 from column 2 is the one pixel
  // that arrives.
  CopyRect(src, 1, 1, dst, -1, 2, 3, 3);  // target column -1 and rows past the bottom
  EXPECT_EQ(Pixels(dst), (std::vector<std::vector<uint32_t>>{{E, E, E, E}, {E, E, E, E}, {6, E, E, E}}));
  // 8-bit sources go through their palette.
  dst = Filled(4, 3, E);
  CopyRect(Indexed({{1, 0}}, {0x0000FF, 0x00FF00}), 0, 0, dst, 2, 1, 2, 1);
  EXPECT_EQ(PixelAt(dst, 2, 1), 0x00FF00u);
  EXPECT_EQ(PixelAt(dst, 3, 1), 0x0000FFu);
}

TEST(Surface, CopyRectWithinOneSurfaceHandlesOverlap) {
  const std::vector<std::vector<uint32_t>> rows = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
  Surface s = Picture(rows);
  // Copying from the top left would read pixels it had just overwritten: (2, 2) would become 1
  // instead of 6. The second copy goes the other way and needs the opposite order.
  CopyRect(s, 0, 0, s, 1, 1, 3, 3);  // down and right by one
  EXPECT_EQ(Pixels(s), (std::vector<std::vector<uint32_t>>{{1, 2, 3, 4}, {5, 1, 2, 3}, {9, 5, 6, 7}, {13, 9, 10, 11}}));
  s = Picture(rows);
  CopyRect(s, 1, 1, s, 0, 0, 3, 3);  // up and left by one
  EXPECT_EQ(Pixels(s),
            (std::vector<std::vector<uint32_t>>{{6, 7, 8, 4}, {10, 11, 12, 8}, {14, 15, 16, 12}, {13, 14, 15, 16}}));
}

TEST(Surface, PixelAtReadsEveryBitDepth) {
  Surface s;
  ASSERT_TRUE(CreateSurface(s, 9, 1, 1));
  PaletteOf(s.bitmap)[4] = 0xFF;  // entry 1 blue
  // The highest bit is the leftmost pixel, so pixel 8 is the top bit of byte 1.
  RowOf(s.bitmap, 0)[1] = 0x80;   // pixel 8 uses entry 1
  EXPECT_EQ(PixelAt(s, 8, 0), 0x0000FFu);
  EXPECT_EQ(PixelAt(s, 7, 0), 0u);
  ASSERT_TRUE(CreateSurface(s, 3, 1, 4));
  PaletteOf(s.bitmap)[4 * 5 + 1] = 0x77;  // entry 5 green
  // Two pixels share a byte, the left one in the high half, so 0x50 gives pixel 2 the value 5.
  RowOf(s.bitmap, 0)[1] = 0x50;           // pixel 2 uses entry 5
  EXPECT_EQ(PixelAt(s, 2, 0), 0x007700u);
  // Reading outside the picture gives 0 and does not touch the buffer.
  EXPECT_EQ(PixelAt(s, -1, 0), 0u);
  EXPECT_EQ(PixelAt(s, 3, 0), 0u);
}

}  // namespace
