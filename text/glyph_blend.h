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
// With another shadow offset than (1, 0), every pixel's shadow falls on the
// pixel shadowX right and shadowY down of it (negative: left, up), all of them
// before the cell's text is blended, and the cell is blended without shadow.
void BlendGlyphCell(DibBitmap& target, int64_t x, int64_t y, const uint8_t* coverage, int32_t width,
                    int32_t height, uint32_t rgb, bool shadow, int32_t shadowX = 1, int32_t shadowY = 0);

// The pixels a cell (width x height at (x, y)) and its shadow at the offset
// may change: the cell and its shadow's rectangle, joined; at least one
// column more to the right, as drawing has always shown.
struct ShadowedCellRect {
  int64_t x, y;
  int32_t width, height;
};
ShadowedCellRect ShadowedCell(int64_t x, int64_t y, int32_t width, int32_t height, bool shadow,
                              int32_t shadowX, int32_t shadowY);
