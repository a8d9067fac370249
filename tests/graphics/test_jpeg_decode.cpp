/*
 * Encodes small two-colour pictures in memory and checks what DecodeJpeg makes of them: the size,
 * the depth, the padded rows and the byte order. Damaged or empty input must return false.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "graphics/jpeg_decode.h"
#include "jpeg_helpers.h"

namespace {

// JPEG is lossy, so a channel may come back a few levels off.
bool Near(int a, int b) { return std::abs(a - b) <= 4; }

TEST(JpegDecode, ColourPictureIsBottomUpBlueGreenRed) {
  const std::vector<uint8_t> file = EncodeJpeg(32, 16, false, 0xFF0000, 0x0000FF);
  JpegPicture picture;
  ASSERT_TRUE(DecodeJpeg(file.data(), file.size(), picture));
  EXPECT_EQ(picture.width, 32);
  EXPECT_EQ(picture.height, 16);
  EXPECT_EQ(picture.bitsPerPixel, 24);
  EXPECT_EQ(picture.stride, 96);
  const uint8_t* row = picture.pixels.data();  // bottom row; both halves are uniform
  EXPECT_TRUE(Near(row[2], 255) && Near(row[1], 0) && Near(row[0], 0)) << int(row[2]) << " " << int(row[0]);
  // Pixel 28 starts at byte 84. It lies well inside the right half, away from the colour edge at
  // column 16 where compression blurs the two.
  const uint8_t* right = row + 3 * 28;
  EXPECT_TRUE(Near(right[0], 255) && Near(right[2], 0)) << int(right[0]) << " " << int(right[2]);
}

TEST(JpegDecode, GreyscaleGivesEightBitPicture) {
  const std::vector<uint8_t> file = EncodeJpeg(10, 3, true, 0x20, 0xE0);
  JpegPicture picture;
  ASSERT_TRUE(DecodeJpeg(file.data(), file.size(), picture));
  EXPECT_EQ(picture.bitsPerPixel, 8);
  EXPECT_EQ(picture.stride, 12);  // 10 bytes padded to a multiple of 4
  EXPECT_TRUE(Near(picture.pixels[0], 0x20));
  EXPECT_TRUE(Near(picture.pixels[9], 0xE0));
}

TEST(JpegDecode, BrokenDataIsRefused) {
  const std::vector<uint8_t> file = EncodeJpeg(16, 16, false, 0x123456, 0x654321);
  JpegPicture picture;
  const std::vector<uint8_t> notJpeg = {'B', 'M', 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(DecodeJpeg(notJpeg.data(), notJpeg.size(), picture));
  // The start is genuine JPEG data, so the refusal must come from running out of bytes.
  EXPECT_FALSE(DecodeJpeg(file.data(), 20, picture));  // header cut short
  EXPECT_FALSE(DecodeJpeg(nullptr, 0, picture));
}

}  // namespace
