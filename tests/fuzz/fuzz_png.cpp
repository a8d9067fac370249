// Fuzz target: PNG pictures from memory, as loose files and extracted archive entries are decoded.
#include <cstdint>
#include <vector>

#include "graphics/picture_loader.h"
#include "graphics/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DibBitmap picture;
  std::vector<uint8_t> alpha;
  if (DecodePngPicture(data, size, picture, alpha) &&
      (picture.pixels.size() != size_t(picture.stride) * size_t(picture.height) ||
       (!alpha.empty() && alpha.size() != size_t(picture.width) * size_t(picture.height))))
    __builtin_trap();
  return 0;
}
