#include "graphics/surface.h"

void CreateSurface(Surface& surface, int width, int height, int bitsPerPixel) {
  DibBitmap& b = surface.bitmap;
  b.width = width;
  b.height = height;
  b.bitsPerPixel = bitsPerPixel;
  b.stride = RowStride(width, bitsPerPixel);
  b.pixels.assign(static_cast<size_t>(b.stride) * height, 0);
}

void FillSurface(Surface& surface, uint32_t rgb) {
  DibBitmap& b = surface.bitmap;
  if (b.bitsPerPixel != 24) {
    b.pixels.assign(b.pixels.size(), static_cast<uint8_t>(rgb));
    return;
  }
  const uint8_t blue = rgb & 0xFF, green = (rgb >> 8) & 0xFF, red = (rgb >> 16) & 0xFF;
  for (int y = 0; y < b.height; ++y) {
    uint8_t* row = b.pixels.data() + static_cast<size_t>(y) * b.stride;
    for (int x = 0; x < b.width; ++x) {
      row[3 * x] = blue;
      row[3 * x + 1] = green;
      row[3 * x + 2] = red;
    }
  }
}

FrameView ViewOf(const Surface& surface) {
  const DibBitmap& b = surface.bitmap;
  return FrameView{b.pixels.data(), b.width, b.height, b.stride};
}

uint32_t PixelAt(const Surface& surface, int x, int y) {
  const DibBitmap& b = surface.bitmap;
  const uint8_t* p = b.pixels.data() + static_cast<size_t>(b.height - 1 - y) * b.stride + 3 * x;
  return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}
