/*
 * Draws one cell of a picture onto a 24-bit surface. DrawSurface turns away input that IsDrawable
 * rejects, cuts the cell to the clip, target and screen, and hands the resulting Placement to one
 * row loop chosen by bit depth and mode. Those loops take the Placement as it stands, so the
 * cutting must come first.
 */
#include "graphics/draw_surface.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "graphics/blend_row.h"
#include "graphics/blend_table.h"

namespace {

// Coordinates count from the top but rows are stored bottom row first: in a picture 480 high, y =
// 0 is buffer row 479. y must lie in 0 to height - 1.
const uint8_t* Row(const DibBitmap& b, int64_t y) {
  return b.pixels.data() + static_cast<size_t>(b.height - 1 - y) * b.stride;
}
uint8_t* Row(DibBitmap& b, int64_t y) { return b.pixels.data() + static_cast<size_t>(b.height - 1 - y) * b.stride; }

// The part of the source cell that lands inside the clip rectangle.
struct Placement {
  // sx, sy start in the source and x, y in the target; one size serves both because nothing is
  // scaled. 64 bits keep x + w from overflowing when x is near the 32-bit limit.
  int64_t sx, sy, x, y, w, h;
};

// The drawing loops walk the rows from the bottom up, which is upwards in
// memory for both pictures.

// Opacity -1 means "no blending"; anything else is cut to 0-255 so that an
// unchecked script value never indexes past the blend table.
int32_t EffectiveOpacity(int32_t opacity) { return opacity == -1 ? -1 : std::clamp(opacity, 0, 255); }

void DrawAlpha24(const DibBitmap& s, DibBitmap& d, const Placement& p, int64_t maskOffset, int32_t opacity) {
  uint8_t alphaOfMask[256];
  // Mask bytes are inverted into alphas once, before the rows: mask byte 55 gives 200 at opacity
  // -1, otherwise the blend table's entry for 200 and the opacity.
  for (int m = 0; m < 256; ++m)
    alphaOfMask[m] = opacity == -1 ? static_cast<uint8_t>(255 - m) : kBlendTable.t[255 - m][opacity];
  const BlendKernel kernel = BestBlendKernel();
  for (int64_t j = p.h - 1; j >= 0; --j) {
    const uint8_t* src = Row(s, p.sy + j) + 3 * p.sx;
    BlendMaskRow(kernel, Row(d, p.y + j) + 3 * p.x, src, src + 3 * maskOffset, static_cast<int>(p.w), opacity,
                 alphaOfMask);
  }
}

void DrawPlain24(const DibBitmap& s, DibBitmap& d, const Placement& p, int32_t opacity) {
  if (opacity == 0) return;  // T[s][0] + T[d][255] leaves every pixel as it was
  const size_t bytes = static_cast<size_t>(p.w) * 3;
  const BlendKernel kernel = BestBlendKernel();
  for (int64_t j = p.h - 1; j >= 0; --j) {
    const uint8_t* src = Row(s, p.sy + j) + 3 * p.sx;
    uint8_t* dst = Row(d, p.y + j) + 3 * p.x;
    // memmove allows the two rows to overlap, as they can when a surface is drawn onto itself.
    if (opacity == -1 || opacity == 255)
      std::memmove(dst, src, bytes);
    else
      BlendConstRow(kernel, dst, src, bytes, opacity);
  }
}

void DrawKeyed24(const DibBitmap& s, DibBitmap& d, const Placement& p, const uint8_t key[3], int32_t opacity) {
  const BlendKernel kernel = BestBlendKernel();
  const int alpha = opacity == -1 ? 255 : opacity;
  for (int64_t j = p.h - 1; j >= 0; --j)
    BlendKeyRow(kernel, Row(d, p.y + j) + 3 * p.x, Row(s, p.sy + j) + 3 * p.sx, static_cast<int>(p.w), key, alpha);
}

// 8-bit sources: each index is looked up in the palette; keyIndex < 0 means no key.
void DrawIndexed(const DibBitmap& s, DibBitmap& d, const Placement& p, int32_t keyIndex, int32_t opacity) {
  if (opacity == 0) return;
  const uint8_t* palette = PaletteOf(s);
  const bool copy = opacity == -1 || opacity == 255;
  // The source is weighted by the opacity and the target by the rest up to 255: opacity 64 picks
  // table rows 64 and 191.
  const uint8_t* a = kBlendTable.t[copy ? 255 : opacity];
  const uint8_t* b = kBlendTable.t[copy ? 0 : 255 - opacity];
  for (int64_t j = p.h - 1; j >= 0; --j) {
    const uint8_t* src = Row(s, p.sy + j) + p.sx;
    uint8_t* dst = Row(d, p.y + j) + 3 * p.x;
    for (int64_t i = 0; i < p.w; ++i, dst += 3) {
      const int index = src[i];
      // The key is compared as an index, not as a colour, so another palette entry of the same
      // colour is still drawn.
      if (index == keyIndex) continue;
      const uint8_t* c = palette + 4 * index;
      if (copy) {
        dst[0] = c[0];
        dst[1] = c[1];
        dst[2] = c[2];
      } else {
        dst[0] = static_cast<uint8_t>(a[c[0]] + b[dst[0]]);
        dst[1] = static_cast<uint8_t>(a[c[1]] + b[dst[1]]);
        dst[2] = static_cast<uint8_t>(a[c[2]] + b[dst[2]]);
      }
    }
  }
}

}  // namespace

bool IsDrawable(const Surface& s) {
  const DibBitmap& b = s.bitmap;
  if (!HasPicture(b) || b.pixels.empty()) return false;
  // Demanding 256 palette entries gives every possible index byte a colour, so DrawIndexed can
  // look it up without a range check.
  if (!(b.bitCount == 24 && b.paletteCount == 0) && !(b.bitCount == 8 && b.paletteCount == 256)) return false;
  if (s.mode == kModeAlpha && b.bitCount != 24) return false;
  // A cellCount of at least 1 also keeps the division in DrawSurface valid.
  return s.cellCount >= 1 && s.cell >= 0 && s.cell < s.cellCount;
}

void DrawSurface(const Surface& source, Surface& target, const ScreenRect* clip, int32_t x, int32_t y,
                 int32_t screenWidth, int32_t screenHeight) {
  const DibBitmap& s = source.bitmap;
  DibBitmap& d = target.bitmap;
  if (!IsDrawable(source) || !HasPicture(d) || d.bitCount != 24) return;

  // The clip rectangle, also cut to the target so that a clip larger than it
  // never writes outside its pixels.
  int64_t x1 = 0, y1 = 0, x2 = d.width - 1, y2 = d.height - 1;
  if (clip) {
    x1 = std::max(clip->x1, 0);
    y1 = std::max(clip->y1, 0);
    x2 = std::min<int64_t>(clip->x2, d.width - 1);
    y2 = std::min<int64_t>(clip->y2, d.height - 1);
  }
  x2 = std::min<int64_t>(x2, screenWidth - 1);
  y2 = std::min<int64_t>(y2, screenHeight - 1);

  // The division rounds down: a picture 100 wide with 3 cells has cells of 33, and its last column
  // is never drawn.
  const int64_t cw = s.width / source.cellCount;
  Placement p{static_cast<int64_t>(source.cell) * cw, 0, x, y, source.mode == kModeAlpha ? cw / 2 : cw, s.height};
  // Cutting at the left or top must move the source start by the same amount: cell 1 of width 64
  // at x = -10, with x1 = 0, goes from sx 64, w 64 to sx 74, w 54.
  if (p.x < x1) {
    p.sx += x1 - p.x;
    p.w -= x1 - p.x;
    p.x = x1;
  }
  if (p.y < y1) {
    p.sy = y1 - p.y;
    p.h -= y1 - p.y;
    p.y = y1;
  }
  // x2 and y2 are inclusive: x = 600, w = 64 and x2 = 639 leave w = 40.
  if (p.x + p.w - 1 > x2) p.w = x2 - p.x + 1;
  if (p.y + p.h - 1 > y2) p.h = y2 - p.y + 1;
  // This also ends the draw for an inverted clip rectangle or a cell width of 0.
  if (p.w < 1 || p.h < 1) return;

  const int32_t opacity = EffectiveOpacity(source.opacity);
  const int32_t mode = source.mode;
  const bool keyed = mode == kModeLeftUp || mode == kModeKey || mode == kModeRightUp;
  if (s.bitCount == 8) {
    int32_t keyIndex = -1;
    // Corner keys come from the whole picture, not the current cell or its cut part, so every cell
    // shares one key and clipping does not change it.
    if (mode == kModeLeftUp) keyIndex = Row(s, 0)[0];
    if (mode == kModeRightUp) keyIndex = Row(s, 0)[s.width - 1];
    if (mode == kModeKey) keyIndex = source.keyIndex;
    DrawIndexed(s, d, p, keyIndex, opacity);
    return;
  }
  if (mode == kModeAlpha) {
    DrawAlpha24(s, d, p, cw / 2, opacity);
  } else if (keyed) {
    uint8_t key[3];
    if (mode == kModeKey) {
      // A key outside 0-255 matches no pixel.
      if (source.keyBlue < 0 || source.keyBlue > 255 || source.keyGreen < 0 || source.keyGreen > 255 ||
          source.keyRed < 0 || source.keyRed > 255) {
        DrawPlain24(s, d, p, opacity);
        return;
      }
      key[0] = static_cast<uint8_t>(source.keyBlue);
      key[1] = static_cast<uint8_t>(source.keyGreen);
      key[2] = static_cast<uint8_t>(source.keyRed);
    } else {
      std::memcpy(key, Row(s, 0) + (mode == kModeLeftUp ? 0 : 3 * static_cast<size_t>(s.width - 1)), 3);
    }
    DrawKeyed24(s, d, p, key, opacity);
  } else {
    DrawPlain24(s, d, p, opacity);
  }
}

void DrawSurface(Engine& engine, const Surface& source, Surface& target, const ScreenRect* clip, int32_t x,
                 int32_t y) {
  DrawSurface(source, target, clip, x, y, engine.window.screenWidth, engine.window.screenHeight);
}
