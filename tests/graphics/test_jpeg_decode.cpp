#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "graphics/jpeg_decode.h"

namespace {

// Encodes a picture of two colour halves (left, right) with libjpeg at full quality.
std::vector<uint8_t> EncodeJpeg(int width, int height, bool grey, uint32_t left, uint32_t right) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = x < width / 2 ? left : right;
      if (grey) {
        row[x] = c & 0xFF;
      } else {
        row[3 * x] = (c >> 16) & 0xFF;
        row[3 * x + 1] = (c >> 8) & 0xFF;
        row[3 * x + 2] = c & 0xFF;
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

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
  EXPECT_FALSE(DecodeJpeg(file.data(), 20, picture));  // header cut short
  EXPECT_FALSE(DecodeJpeg(nullptr, 0, picture));
}

}  // namespace
