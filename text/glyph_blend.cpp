// One character cell's coverage blended into a 24-bit picture; no allocation,
// as it runs for every character drawn.
#include "text/glyph_blend.h"

#include <algorithm>

#include "graphics/blend_table.h"
#include "graphics/surface.h"
#include "text/text_rows.h"

namespace {

// Darkens each pixel (x + i + dx, y + j + dy) in the picture by the coverage
// of the cell's pixel (i, j).
void ShadeShifted(DibBitmap& target, int64_t x, int64_t y, const uint8_t* coverage, int32_t width,
                  int32_t height, int32_t dx, int32_t dy) {
  const auto& T = kBlendTable.t;
  const int64_t left = x + dx, top = y + dy;
  const int64_t i0 = std::max<int64_t>(0, -left), i1 = std::min<int64_t>(width, target.width - left);
  const int64_t j0 = std::max<int64_t>(0, -top), j1 = std::min<int64_t>(height, target.height - top);
  for (int64_t j = j0; j < j1; ++j) {
    uint8_t* row = RowOf(target, static_cast<int32_t>(top + j));
    for (int64_t i = i0; i < i1; ++i) {
      const uint8_t c = coverage[j * width + i];
      if (c == 0) continue;
      uint8_t* p = row + 3 * (left + i);
      for (int k = 0; k < 3; ++k)
        p[k] = T[p[k]][255 - c];
    }
  }
}

} // namespace

ShadowedCellRect ShadowedCell(int64_t x, int64_t y, int32_t width, int32_t height, bool shadow,
                              int32_t shadowX, int32_t shadowY) {
  if (!shadow) return ShadowedCellRect{x, y, width + 1, height};
  const int32_t left = std::min(0, shadowX), right = std::max(1, shadowX);
  const int32_t top = std::min(0, shadowY), bottom = std::max(0, shadowY);
  return ShadowedCellRect{x + left, y + top, width + right - left, height + bottom - top};
}

void BlendGlyphCell(DibBitmap& target, int64_t x, int64_t y, const uint8_t* coverage, int32_t width,
                    int32_t height, uint32_t rgb, bool shadow, int32_t shadowX, int32_t shadowY) {
  if (!HasPicture(target) || target.bitCount != 24 || width <= 0 || height <= 0) return;
  if (shadow && (shadowX != 1 || shadowY != 0)) {
    ShadeShifted(target, x, y, coverage, width, height, shadowX, shadowY);
    shadow = false;
  }
  // The cell's pixels that land in the picture.
  const int64_t i0 = std::max<int64_t>(0, -x), i1 = std::min<int64_t>(width, target.width - x);
  const int64_t j0 = std::max<int64_t>(0, -y), j1 = std::min<int64_t>(height, target.height - y);
  if (i0 >= i1 || j0 >= j1) return;
  // The shadow of the last pixel falls on the one to its right when that is in the picture.
  const bool shadeNext = shadow && x + i1 < target.width;
  uint8_t* first = RowOf(target, static_cast<int32_t>(y + j0)) + 3 * (x + i0);
  BlendCoverageRect(BestBlendKernel(), first, -static_cast<ptrdiff_t>(target.stride),
                    coverage + j0 * width + i0, width, static_cast<int>(j1 - j0), static_cast<int>(i1 - i0),
                    shadow, shadeNext, rgb);
}
