/*
 * Scales by walking the target pixels and looking up a source pixel for each. The target rectangle
 * is first cut to its picture, so the loops test bounds on the source side alone. Rows are mapped
 * by a division each, columns by a running remainder.
 */
#include "graphics/stretch.h"

#include <algorithm>
#include <cstring>

void StretchRect(const Surface& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, Surface& target,
                 int32_t dx, int32_t dy, int32_t dw, int32_t dh) {
  const DibBitmap& s = source.bitmap;
  DibBitmap& d = target.bitmap;
  if (!HasPicture(s) || !HasPicture(d) || d.bitCount != 24 || (s.bitCount != 24 && s.bitCount != 8)) return;
  // One picture cannot be both sides, since rows already written would be read again as source.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || &s == &d) return;
  // Target columns i0..i1-1 and rows j0..j1-1 (counted within the target
  // rectangle) lie inside the target picture.
  const int64_t i0 = std::max<int64_t>(0, -int64_t(dx)), i1 = std::min<int64_t>(dw, int64_t(d.width) - dx);
  const int64_t j0 = std::max<int64_t>(0, -int64_t(dy)), j1 = std::min<int64_t>(dh, int64_t(d.height) - dy);
  if (i0 >= i1 || j0 >= j1) return;
  const uint8_t* palette = PaletteOf(s);
  for (int64_t j = j0; j < j1; ++j) {
    const int64_t y = sy + j * sh / dh;
    if (y < 0 || y >= s.height) continue;
    const uint8_t* from = RowOf(s, static_cast<int32_t>(y));
    uint8_t* to = RowOf(d, static_cast<int32_t>(dy + j)) + 3 * (dx + i0);
    // The source column steps by sw / dw, carried exactly in whole and remainder parts.
    const int64_t whole = sw / dw, part = sw % dw;
    // Starting at i0 rather than 0 keeps the scale unchanged when the left edge is cut off. With
    // sw 5 and dw 3, whole is 1 and part 2, so the columns are 0, 1, 3.
    int64_t x = sx + i0 * sw / dw, rest = (i0 * sw) % dw;
    for (int64_t i = i0; i < i1; ++i, to += 3) {
      if (x >= 0 && x < s.width) {
        const uint8_t* p = s.bitCount == 24 ? from + 3 * x : palette + 4 * from[x];
        to[0] = p[0];
        to[1] = p[1];
        to[2] = p[2];
      }
      x += whole;
      rest += part;
      if (rest >= dw) {
        rest -= dw;
        ++x;
      }
    }
  }
}
