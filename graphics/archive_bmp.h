#pragma once
// BMP file bytes to and from pictures, for picture entries of archives and
// for the archive tool. Reads like the engine's BMP loader: the info header at
// offset 14, the palette at 54, the pixels after the palette.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/surface.h"

struct DecodedPicture {
  DibBitmap bitmap;
  std::vector<uint8_t> palette;  // RGBQUAD entries (blue, green, red, 0) of 1-, 4- and 8-bit pictures
};

// False when the bytes hold no picture this loader can take (too short, a
// size of zero or less, an unknown bit count, fewer pixel bytes than the
// picture needs). A compressed BMP gives a picture with blank pixels.
bool ReadBmpBytes(const uint8_t* data, size_t size, DecodedPicture& picture);

// The bytes of a 24-bit picture as a BMP file: 54-byte header, no palette.
std::vector<uint8_t> WriteBmpBytes(const DibBitmap& bitmap);
