// Fuzz target: BMP pictures from memory.
#include <cstdint>

#include "graphics/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DibBitmap picture;
  // A picture reported as loaded must hold at least height rows of stride bytes each.
  if (LoadBmpMemory(picture, data, size) &&
      picture.pixels.size() < size_t(picture.stride) * size_t(picture.height))
    __builtin_trap();
  return 0;
}
