// Draws the demo installer's "installer.bmp": 256 x 256, 24-bit, a gradient
// with a frame, so that the main dialog shows where its picture sits.
#include <cstdio>

#include "graphics/bmp.h"
#include "graphics/surface.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_installer_picture OUT.bmp\n");
    return 2;
  }
  DibBitmap bitmap;
  if (!CreateDibBitmap(bitmap, 256, 256, 24)) return 1;
  for (int y = 0; y < 256; ++y) {
    uint8_t* row = bitmap.pixels.data() + static_cast<size_t>(y) * bitmap.stride;
    for (int x = 0; x < 256; ++x) {
      const bool frame = x < 6 || y < 6 || x >= 250 || y >= 250;
      row[x * 3 + 0] = frame ? 40 : static_cast<uint8_t>(160 + y / 3); // blue
      row[x * 3 + 1] = frame ? 40 : static_cast<uint8_t>(60 + x / 2);  // green
      row[x * 3 + 2] = frame ? 90 : static_cast<uint8_t>(40 + (x + y) / 4);
    }
  }
  return SaveBmpFile(bitmap, argv[1]) ? 0 : 1;
}
