// The text window's background, its place in the composition of the screen,
// and the operations that show, hide and clear it and move to the next row.
#include "text/text_window.h"

#include <algorithm>

#include "core/engine.h"
#include "core/script_error.h"
#include "graphics/blend_table.h"
#include "graphics/compose.h"
#include "graphics/draw_surface.h"
#include "graphics/effect.h"
#include "text/text_display.h"
#include "text/text_rows.h"

namespace {

// The rectangle cut to the screen; false when nothing of it remains.
bool ClipToScreen(const Engine& engine, ScreenRect& r) {
  // Corners are inclusive, so on a screen 640 wide x2 = 640 becomes 639. The rectangle is changed
  // even when the result is false.
  r.x1 = std::max(r.x1, 0);
  r.y1 = std::max(r.y1, 0);
  r.x2 = std::min(r.x2, engine.window.screenWidth - 1);
  r.y2 = std::min(r.y2, engine.window.screenHeight - 1);
  return r.x1 <= r.x2 && r.y1 <= r.y2;
}

ScreenRect WindowRect(const TextWindow& w) { return ScreenRect{w.winX1, w.winY1, w.winX2, w.winY2}; }

// The window rectangle widened by the two pixels the shadow and the picture
// edge may reach, cut to the screen.
ScreenRect WindowEffectRect(const Engine& engine, const ScreenRect& clipped) {
  ScreenRect r{clipped.x1, clipped.y1, clipped.x2 + 2, clipped.y2 + 2};
  ClipToScreen(engine, r);
  return r;
}

void RunWindowEffect(Engine& engine, const ScreenRect& rect) {
  const EffectEntry& effect = engine.effects.window;
  RunEffect(engine, effect.type, effect.duration, effect.mask, &rect);
}

} // namespace

bool TextGeometryWithinLimits(const TextWindow& w) {
  auto within = [](int32_t v, int32_t lowest, int32_t highest) { return v >= lowest && v <= highest; };
  for (const int32_t side : {w.glyphW, w.glyphH})
    if (!within(side, 0, kLargestGlyphSide)) return false;
  for (const int32_t count : {w.columns, w.rows})
    if (!within(count, 0, kLargestTextExtent)) return false;
  for (const int32_t signedExtent : {w.pitchX, w.pitchY, w.winX1, w.winY1, w.winX2, w.winY2})
    if (!within(signedExtent, -kLargestTextExtent, kLargestTextExtent)) return false;
  return true;
}

void ClearTextLayer(Engine& engine) { ClearTextLayerInk(engine.screen); }

void ResetTextDefaults(Engine& engine) {
  // The assignment below replaces each member, the window picture included, so this one is carried
  // across it.
  const int32_t windowBack = engine.textWindow.windowBack;
  engine.textWindow = TextWindow{};
  engine.textWindow.windowBack = windowBack;
  engine.textWindow.winX2 = engine.window.screenWidth;
  engine.textWindow.winY2 = engine.window.screenHeight;
  engine.fonts.currentFont = engine.fonts.userFont;
  ClearTextLayer(engine);
  ResetTextDisplay(engine);
}

void DrawWindowBackground(Engine& engine, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Surface& target) {
  ScreenRect r{x1, y1, x2, y2};
  if (!ClipToScreen(engine, r)) return;
  TextWindow& w = engine.textWindow;
  // Set before the returns below, so a window whose background is white or has no picture still
  // counts as shown. A rectangle wholly off the screen leaves the flag alone.
  w.shown = 1;
  if (w.windowColour == -1) {
    // The picture is placed from the window's corner, not from r, so a partial redraw shows the
    // part that belongs there.
    const ScreenRect clip{r.x1, r.y1, r.x2 + 2, r.y2 + 2};
    if (HasPicture(w.windowPicture)) DrawSurface(engine, w.windowPicture, target, &clip, w.winX1, w.winY1);
    return;
  }
  const uint32_t colour = uint32_t(w.windowColour) & 0xFFFFFF;
  if (colour == 0xFFFFFF || !HasPicture(target) || target.bitmap.bitCount != 24) return;
  r.x2 = std::min(r.x2, target.bitmap.width - 1);
  r.y2 = std::min(r.y2, target.bitmap.height - 1);
  if (r.x1 > r.x2 || r.y1 > r.y2) return;
  // Starts at the top row and steps by a negative stride because rows are stored bottom-up.
  // Inclusive corners need the + 1: y1 = 10 and y2 = 12 are three rows.
  TintRect(BestBlendKernel(), RowOf(target.bitmap, r.y1) + 3 * r.x1, -ptrdiff_t(target.bitmap.stride),
           r.y2 - r.y1 + 1, r.x2 - r.x1 + 1, colour);
}

void DrawTextWindow(Engine& engine, const ScreenRect* clip) {
  const TextWindow& w = engine.textWindow;
  if (w.textMode == 0) return;
  ScreenRect window = WindowRect(w);
  if (!ClipToScreen(engine, window)) return;
  // The window rectangle stays free of the clip, because text outside the clip can still cast a
  // shadow into it.
  ScreenRect r = window;
  if (clip) {
    r.x1 = std::max(r.x1, clip->x1);
    r.y1 = std::max(r.y1, clip->y1);
    r.x2 = std::min(r.x2, clip->x2);
    r.y2 = std::min(r.y2, clip->y2);
  }
  if (r.x1 > r.x2 || r.y1 > r.y2) return;
  Surface& work = engine.screen.work;
  DrawWindowBackground(engine, r.x1, r.y1, r.x2, r.y2, work);

  const DibBitmap& layer = engine.screen.textLayer.bitmap;
  const std::vector<uint8_t>& coverage = engine.screen.textCoverage;
  const int32_t width = layer.width, height = layer.height;
  // One x and y index the layer, the coverage and the work surface below, so their sizes must
  // agree. Otherwise just the background drawn above remains.
  if (!HasPicture(layer) || !HasPicture(work) || work.bitmap.width != width || work.bitmap.height != height ||
      coverage.size() != size_t(width) * size_t(height))
    return;
  r.x2 = std::min(r.x2, width - 1);
  r.y2 = std::min(r.y2, height - 1);
  const auto& T = kBlendTable.t;
  bool shadow = w.shadow != 0;
  const int32_t dx = engine.textSettings.shadowX, dy = engine.textSettings.shadowY;
  if (shadow && (dx != 1 || dy != 0)) {
    // Another offset than the usual one: every shadow of the window's text
    // that falls in the rectangle first, then the text without shadow.
    for (int32_t y = r.y1; y <= r.y2; ++y) {
      // The row whose text shades row y: with dy = 2, row 10 takes its shadow from row 8. Rows
      // outside the window cast none.
      const int32_t from = y - dy;
      if (from < window.y1 || from > window.y2 || from < 0 || from >= height) continue;
      // Coverage has its bottom row first: in a layer 480 high, row 0 starts at 479 * width.
      const uint8_t* cov = coverage.data() + size_t(height - 1 - from) * size_t(width);
      uint8_t* p = RowOf(work.bitmap, y);
      // The source x - dx must stay inside the window. With dx = 3 and the window starting at 0,
      // the first pixel that can be shaded is 3.
      for (int32_t x = std::max(r.x1, window.x1 + dx); x <= r.x2 && x - dx <= window.x2; ++x) {
        if (x - dx < 0 || x - dx >= width) continue;
        const uint8_t c = cov[x - dx];
        if (c == 0) continue;
        for (int k = 0; k < 3; ++k)
          p[3 * x + k] = T[p[3 * x + k]][255 - c];
      }
    }
    // Keeps the loop below from laying a second, one-pixel shadow.
    shadow = false;
  }
  for (int32_t y = r.y1; y <= r.y2; ++y) {
    const uint8_t* cov = coverage.data() + size_t(height - 1 - y) * size_t(width);
    const uint8_t* colour = RowOf(layer, y);
    uint8_t* p = RowOf(work.bitmap, y);
    // Each pixel is first darkened by the shadow of the pixel to its left (also
    // when that one lies left of the clip), then blended with its own text, so
    // a window composed in pieces looks the same as one composed whole.
    uint8_t left = (shadow && r.x1 > window.x1) ? cov[r.x1 - 1] : 0;
    // At the window's left edge the shadow starts at 0, so nothing before the row is read. If
    // pixel 5 has coverage 200 and pixel 6 none, pixel 6 is scaled by 55 of 255 and gets no text.
    for (int32_t x = r.x1; x <= r.x2; ++x) {
      uint8_t* q = p + 3 * x;
      if (left) {
        for (int k = 0; k < 3; ++k)
          q[k] = T[q[k]][255 - left];
      }
      const uint8_t c = cov[x];
      if (c) {
        // The layer colour is already scaled by its coverage, so it is added as it is; min catches
        // a rounded sum above 255.
        for (int k = 0; k < 3; ++k)
          q[k] = uint8_t(std::min(255, T[q[k]][255 - c] + colour[3 * x + k]));
      }
      left = shadow ? c : 0;
    }
  }
}

void ShowTextWindow(Engine& engine) {
  ScreenRect r = WindowRect(engine.textWindow);
  if (!ClipToScreen(engine, r)) return;
  // Must precede Compose, which draws the window only while this flag is set. Drawing the
  // background in turn sets shown.
  engine.textWindow.inComposition = 1;
  Compose(engine, nullptr);
  RunWindowEffect(engine, WindowEffectRect(engine, r));
}

void HideTextWindow(Engine& engine) {
  TextWindow& w = engine.textWindow;
  if (w.shown != 1 || w.eraseOnEffect == 0) return;
  w.inComposition = 0;
  w.shown = 0;
  MarkDirty(engine, w.winX1, w.winY1, w.winX2, w.winY2);
  const ScreenRect dirty = engine.screen.dirtyRect;
  Compose(engine, &dirty);
  RunWindowEffect(engine, dirty);
}

void ForceHideTextWindow(Engine& engine) {
  TextWindow& w = engine.textWindow;
  const int32_t erase = w.eraseOnEffect;
  // Only the erase flag is forced: a window that is not shown still makes HideTextWindow return at
  // once.
  w.eraseOnEffect = 1;
  HideTextWindow(engine);
  w.eraseOnEffect = erase;
}

void NewLine(Engine& engine) {
  AppendLookbackLineFeed(engine);
  TextWindow& w = engine.textWindow;
  w.curCol = 0;
  w.curHalf = 0;
  w.rowWrapped = false;
  w.curRow += 1;
  // Rows count from 0, so with 16 rows leaving row 15 is the error.
  if (w.curRow == w.rows) ScriptFail(engine, "エラー", "文字が枠をはみ出してしまいました。");
}

void ClearTextPage(Engine& engine) {
  TextWindow& w = engine.textWindow;
  w.curCol = w.curRow = w.curHalf = 0;
  w.rowWrapped = false;
  ClearTextLayer(engine);
  engine.fonts.currentFont = engine.fonts.userFont;
  if (!w.shown) return;
  // Off while composing, so the background drawn afterwards is applied once; a tint applied twice
  // would be too dark.
  w.inComposition = 0;
  ScreenRect window = WindowRect(w);
  if (ClipToScreen(engine, window)) {
    const ScreenRect rect = WindowEffectRect(engine, window);
    Compose(engine, &rect);
    DrawWindowBackground(engine, w.winX1, w.winY1, w.winX2, w.winY2, engine.screen.work);
    RunEffect(engine, 1, 0, {}, &rect);
  }
  // Set here as well because a window wholly off the screen skips the drawing that would set it.
  w.shown = 1;
  w.inComposition = 1;
}
