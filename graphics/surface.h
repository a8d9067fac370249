#pragma once
// Pictures in memory: bottom-up rows of blue, green, red bytes, each row
// padded to a multiple of 4 bytes.
#include <cstdint>
#include <vector>

#include "platform/platform.h"

struct DibBitmap {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;
  int stride = 0;
  std::vector<uint8_t> pixels;
};

struct Surface {
  DibBitmap bitmap;
};

inline int RowStride(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }
void CreateSurface(Surface& surface, int width, int height, int bitsPerPixel = 24);
void FillSurface(Surface& surface, uint32_t rgb);
FrameView ViewOf(const Surface& surface);
// Pixel at (x, y) counted from the top-left corner, as 0xRRGGBB.
uint32_t PixelAt(const Surface& surface, int x, int y);
