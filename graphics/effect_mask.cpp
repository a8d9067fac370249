/*
 * Loads a mask picture into a temporary surface and spreads it over the caller's target, which the
 * mask effects then read row by row beside the picture rows.
 */
#include "graphics/effect_mask.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "graphics/picture_loader.h"

bool TileEffectMask(const Surface& mask, Surface& target) {
  const int32_t mw = DisplayWidth(mask), mh = DisplayHeight(mask);
  DibBitmap& t = target.bitmap;
  if (!HasPicture(mask) || mw <= 0 || mh <= 0 || !HasPicture(t) || t.bitCount != 24) return false;
  const int32_t first = std::min(mw, t.width);
  for (int32_t y = 0; y < t.height; ++y) {
    uint8_t* row = RowOf(t, y);
    // Rows must be filled from the top down, because each repeat copies a finished row: with mh =
    // 100, row 250 copies row 150, itself a copy of row 50.
    if (y >= mh) {
      std::memcpy(row, RowOf(t, y - mh), static_cast<size_t>(t.width) * 3);
      continue;
    }
    for (int32_t x = 0; x < first; ++x)
      std::memset(row + 3 * x, static_cast<int>(PixelAt(mask, x, y) & 0xFF), 3);
    // The rest of the row repeats its first mw pixels.
    for (size_t i = static_cast<size_t>(first) * 3; i < static_cast<size_t>(t.width) * 3; ++i)
      row[i] = row[i - static_cast<size_t>(mw) * 3];
  }
  return true;
}

bool LoadAndTileEffectMask(Engine& engine, std::string_view tag, Surface& target) {
  Surface mask;
  LoadPictureJpegRetry(engine, mask, tag);
  return TileEffectMask(mask, target);
}
