// One character cell's coverage blended into a 24-bit picture; no allocation,
// as it runs for every character drawn.
#include "text/glyph_blend.h"

#include <algorithm>

#include "graphics/surface.h"
#include "text/text_rows.h"

void BlendGlyphCell(DibBitmap& target, int64_t x, int64_t y, const uint8_t* coverage, int32_t width,
                    int32_t height, uint32_t rgb, bool shadow) {
  if (!HasPicture(target) || target.bitCount != 24 || width <= 0 || height <= 0) return;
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
