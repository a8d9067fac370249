#pragma once
// Windows cursor files (.cur; icon files are read as well, hot spot in the
// middle): the picture of the entry nearest to 32 x 32 pixels, as top-down
// RGBA with its hot spot, ready to become the window's mouse pointer.
#include <cstdint>
#include <vector>

struct PointerImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint8_t> rgba; // top-down rows, 4 bytes a pixel, alpha 0 transparent
};

// False when the bytes are not a cursor this reader understands (damaged,
// truncated, only PNG-coded pictures, or a picture larger than 256 pixels).
bool ReadCursorFile(const std::vector<uint8_t>& bytes, PointerImage& image);
