#pragma once
// JPEG decoding with libjpeg: 24-bit colour, or 8-bit grey for greyscale files.
#include <cstddef>
#include <cstdint>
#include <vector>

struct JpegPicture {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;        // 24 (blue, green, red) or 8 (grey palette index)
  int stride = 0;               // bytes per row, a multiple of 4
  std::vector<uint8_t> pixels;  // bottom-up rows
};

// False when the data is not a JPEG libjpeg can decode, or its size is absurd.
bool DecodeJpeg(const uint8_t* data, size_t size, JpegPicture& out);
