// Fuzz target: JPEG pictures from memory, as loose files and archive entries are decoded.
#include <cstdint>

#include "graphics/picture_loader.h"
#include "graphics/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DibBitmap picture;
  if (DecodeJpegPicture(data, size, picture) &&
      picture.pixels.size() != size_t(picture.stride) * size_t(picture.height))
    __builtin_trap();
  return 0;
}
