#include "graphics/compose.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/bars.h"
#include "graphics/blend_table.h"
#include "graphics/draw_surface.h"
#include "graphics/effect.h"

namespace {

// Sprites 0-9 are left out while the right-click menu erases the window in mode_saya.
bool SpriteLeftOut(const Scene& scene, int number) { return number <= 9 && scene.modeSaya && scene.windowErase; }

bool SpriteDrawn(const Scene& scene, int number) {
  const SpriteSlot& sprite = scene.sprites[number];
  return sprite.tag.size > 0 && sprite.visible && !SpriteLeftOut(scene, number);
}

// An opaque copy at full opacity that covers the whole screen hides the background.
bool CoversScreen(const Surface& s, int64_t x, int64_t y, int32_t width, int32_t height) {
  return s.mode == kModeCopy && s.opacity == 255 && IsDrawable(s) && x <= 0 && y <= 0 &&
         x + DisplayWidth(s) >= width && y + DisplayHeight(s) >= height;
}

// Only layers that this composition really draws count: a covering sprite
// that is hidden by allsphide, left out in mode_saya, or shows no cell would
// otherwise leave the old picture behind.
bool BackgroundHidden(const Scene& scene, int32_t width, int32_t height) {
  if (scene.allSpritesHidden) return false;
  for (int n = 0; n < kSpriteCount; ++n) {
    const SpriteSlot& sprite = scene.sprites[n];
    if (SpriteDrawn(scene, n) && CoversScreen(sprite.surface, sprite.x, sprite.y, width, height)) return true;
  }
  for (const StandingPicture& picture : scene.standing)
    if (picture.tag.size > 0 && CoversScreen(picture.surface, picture.x, picture.y, width, height)) return true;
  return false;
}

void DrawBackground(Engine& engine, const ScreenRect& r) {
  Surface& work = engine.screen.work;
  const Surface& background = engine.screen.background;
  const BackgroundWindow& bw = engine.scene.backgroundWindow;
  const int32_t w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
  if (bw.x == -1) {
    CopyRect(background, r.x1, r.y1, work, r.x1, r.y1, w, h);
    return;
  }
  // The background shown shifted by (x, y) and cut to width x height. The
  // copy leaves out what lies left of or above the window.
  FillRect(work, r.x1, r.y1, r.x2, r.y2, 0x000000);
  const int64_t sx = int64_t(r.x1) - bw.x, sy = int64_t(r.y1) - bw.y;
  const int64_t cw = std::min<int64_t>(w, bw.width - sx), ch = std::min<int64_t>(h, bw.height - sy);
  if (cw <= 0 || ch <= 0 || sx > INT32_MAX || sy > INT32_MAX || sx < INT32_MIN || sy < INT32_MIN) return;
  CopyRect(background, static_cast<int32_t>(sx), static_cast<int32_t>(sy), work, r.x1, r.y1,
           static_cast<int32_t>(cw), static_cast<int32_t>(ch));
}

void DrawSprites(Engine& engine, const ScreenRect& r, int from, int to) {
  const Scene& scene = engine.scene;
  for (int n = std::min(from, kSpriteCount - 1); n >= std::max(to, 0); --n) {
    if (!SpriteDrawn(scene, n)) continue;
    const SpriteSlot& sprite = scene.sprites[n];
    DrawSurface(engine, sprite.surface, engine.screen.work, &r, sprite.x, sprite.y);
  }
}

void InvertRect(DibBitmap& b, const ScreenRect& r) {
  const size_t bytes = static_cast<size_t>(r.x2 - r.x1 + 1) * 3;
  for (int32_t y = r.y1; y <= r.y2; ++y) {
    uint8_t* p = RowOf(b, y) + 3 * r.x1;
    for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(255 - p[i]);
  }
}

void MonochromeRect(DibBitmap& b, const ScreenRect& r, const Scene& scene) {
  // T[g][colour] read from the colour's row of the symmetric table.
  const uint8_t* tb = kBlendTable.t[scene.monochromeBlue];
  const uint8_t* tg = kBlendTable.t[scene.monochromeGreen];
  const uint8_t* tr = kBlendTable.t[scene.monochromeRed];
  const int32_t w = r.x2 - r.x1 + 1;
  for (int32_t y = r.y1; y <= r.y2; ++y) {
    uint8_t* p = RowOf(b, y) + 3 * r.x1;
    for (int32_t i = 0; i < w; ++i, p += 3) {
      const int g = (p[0] + p[1] + p[2]) / 3;
      p[0] = tb[g];
      p[1] = tg[g];
      p[2] = tr[g];
    }
  }
}

}  // namespace

void Compose(Engine& engine, const ScreenRect* rect) {
  const int32_t width = engine.window.screenWidth, height = engine.window.screenHeight;
  ScreenRect r = rect ? *rect : ScreenRect{0, 0, width - 1, height - 1};
  r.x1 = std::max(r.x1, 0);
  r.y1 = std::max(r.y1, 0);
  r.x2 = std::min(r.x2, width - 1);
  r.y2 = std::min(r.y2, height - 1);
  Surface& work = engine.screen.work;
  if (r.x1 > r.x2 || r.y1 > r.y2 || !HasPicture(work) || work.bitmap.bitCount != 24) return;
  r.x2 = std::min(r.x2, work.bitmap.width - 1);
  r.y2 = std::min(r.y2, work.bitmap.height - 1);
  if (r.x1 > r.x2 || r.y1 > r.y2) return;

  const Scene& scene = engine.scene;
  const TextWindow& text = engine.textWindow;
  const int32_t z = std::clamp(scene.humanZ, -1, kSpriteCount - 1);

  if (!BackgroundHidden(scene, width, height)) DrawBackground(engine, r);
  if (!scene.allSpritesHidden) {
    DrawSprites(engine, r, kSpriteCount - 1, z + 1);
    for (const StandingPicture& picture : scene.standing)
      if (picture.tag.size > 0) DrawSurface(engine, picture.surface, work, &r, picture.x, picture.y);
  }
  if (text.inComposition && text.windowBack) DrawTextWindow(engine, &r);
  if (!scene.allSpritesHidden) DrawSprites(engine, r, z, 0);

  if (scene.negative == 1) InvertRect(work.bitmap, r);
  if (scene.monochrome) MonochromeRect(work.bitmap, r, scene);
  if (scene.negative == 2) InvertRect(work.bitmap, r);

  if (!(scene.modeSaya && scene.windowErase)) {
    DrawBars(engine, r);
    DrawNumbers(engine, r);
  }
  // Clipped like every other layer: outside the rectangle the work surface
  // already holds the window, and drawing it again would darken it twice.
  if (text.inComposition && !text.windowBack) DrawTextWindow(engine, &r);
}

void FlushScreen(Engine& engine, int32_t effectNumber) {
  const ScreenRect rect = engine.screen.dirtyRect;
  Compose(engine, &rect);
  RunNumberedEffect(engine, effectNumber, &rect);
}
