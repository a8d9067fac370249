// One character cell's coverage blended into a 24-bit picture; no allocation,
// as it runs for every character drawn.
#include "text/glyph_blend.h"

#include <algorithm>

#include "graphics/blend_table.h"
#include "graphics/surface.h"

void BlendGlyphCell(DibBitmap& target, int64_t x, int64_t y, const uint8_t* coverage, int32_t width,
                    int32_t height, uint32_t rgb, bool shadow) {
  if (!HasPicture(target) || target.bitCount != 24 || width <= 0 || height <= 0) return;
  const auto& T = kBlendTable.t;
  // Rows of the table for the colour's blue, green and red: T[colour][c].
  const uint8_t* tint[3] = {T[rgb & 0xFF], T[(rgb >> 8) & 0xFF], T[(rgb >> 16) & 0xFF]};
  // The cell's pixels that land in the picture.
  const int64_t i0 = std::max<int64_t>(0, -x), i1 = std::min<int64_t>(width, target.width - x);
  const int64_t j0 = std::max<int64_t>(0, -y), j1 = std::min<int64_t>(height, target.height - y);
  for (int64_t j = j0; j < j1; ++j) {
    uint8_t* row = RowOf(target, static_cast<int32_t>(y + j));
    const uint8_t* cov = coverage + j * width;
    for (int64_t i = i0; i < i1; ++i) {
      const uint8_t c = cov[i];
      uint8_t* p = row + 3 * (x + i);
      for (int k = 0; k < 3; ++k)
        p[k] = static_cast<uint8_t>(std::min(255, T[p[k]][255 - c] + tint[k][c]));
      if (shadow && x + i + 1 < target.width)
        for (int k = 0; k < 3; ++k)
          p[3 + k] = T[p[3 + k]][255 - c];
    }
  }
}
