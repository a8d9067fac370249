#pragma once
// PNG decoding with libpng: every colour type, bit depth and interlacing,
// a transparent colour taken as alpha, into blue-green-red rows and, when
// the file has any transparency, an alpha plane beside them.
#include <cstddef>
#include <cstdint>
#include <vector>

struct PngPicture {
  int width = 0;
  int height = 0;
  int stride = 0;              // bytes per row of pixels, a multiple of 4
  std::vector<uint8_t> pixels; // bottom-up rows of blue, green, red (straight, not premultiplied)
  bool hasAlpha = false;       // the file has an alpha channel or a transparent colour
  std::vector<uint8_t> alpha;  // with hasAlpha: width x height bytes, top-down, 255 opaque
};

// False when the data is not a PNG libpng can decode whole, or its size is absurd.
bool DecodePng(const uint8_t* data, size_t size, PngPicture& out);
