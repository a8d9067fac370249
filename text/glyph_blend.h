#pragma once
// Blending one character cell's coverage into a picture, with the shadow that
// darkens the pixel to the right of each text pixel.
#include <cstdint>

struct DibBitmap;

// Blends a cell of coverage values (width x height, rows top-down) in the
// colour 0xRRGGBB into a 24-bit picture with its top-left at (x, y). Left to
// right, each pixel's channels become min(255, T[d][255 - c] + T[colour][c]);
// with shadow, the pixel to its right is then multiplied by (255 - c) / 255,
// before that pixel is blended itself. Pixels outside the picture are left alone.
void BlendGlyphCell(DibBitmap& target, int64_t x, int64_t y, const uint8_t* coverage, int32_t width,
                    int32_t height, uint32_t rgb, bool shadow);
