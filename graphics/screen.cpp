/*
 * Allocates, clears and presents the surfaces the screen is composed from, and tracks which
 * text-layer rows may hold ink. MarkTextLayerInked widens that row range; ClearTextLayerInk zeroes
 * those rows in the text layer and the coverage map together, then empties the range. A range with
 * top above bottom, such as 0 and -1, is empty. The present functions all end in PresentSurface,
 * which decides whether the window may be drawn to.
 */
#include "graphics/screen.h"

#include <algorithm>

#include "core/engine.h"

void CreateScreenSurfaces(Engine& engine) {
  const int w = engine.window.screenWidth, h = engine.window.screenHeight;
  ScreenSurfaces& s = engine.screen;
  CreateSurface(s.display, w, h);
  CreateSurface(s.work, w, h);
  CreateSurface(s.glyph, 128, 128);
  s.glyph.context = DrawingContext{0xFFFFFF, 0x000000, true};
  EmptyDirtyRect(s.dirtyRect);
}

void CreateLayerSurfaces(Engine& engine) {
  const int w = engine.window.screenWidth, h = engine.window.screenHeight;
  ScreenSurfaces& s = engine.screen;
  CreateSurface(s.background, w, h);
  CreateSurface(s.effect, w, h);
  CreateSurface(s.textLayer, w, h);
  s.textCoverage.assign(static_cast<size_t>(w) * h, 0);
  s.inkedTop = 0;
  s.inkedBottom = -1;
}

void ClearScreenSurfaces(Engine& engine) {
  ScreenSurfaces& s = engine.screen;
  for (Surface* surface : {&s.display, &s.work, &s.background, &s.effect, &s.textLayer})
    FillSurface(*surface, 0x000000);
  std::fill(s.textCoverage.begin(), s.textCoverage.end(), 0);
  s.inkedTop = 0;
  s.inkedBottom = -1;
  EmptyDirtyRect(s.dirtyRect);
}

void MarkTextLayerInked(ScreenSurfaces& screen, int32_t top, int32_t bottom) {
  if (top > bottom) return;
  // An empty range is replaced, not merged: merging rows 100..120 with 0 and -1 would give 0..120.
  if (screen.inkedTop > screen.inkedBottom) {
    screen.inkedTop = top;
    screen.inkedBottom = bottom;
    return;
  }
  screen.inkedTop = std::min(screen.inkedTop, top);
  screen.inkedBottom = std::max(screen.inkedBottom, bottom);
}

void ClearTextLayerInk(ScreenSurfaces& screen) {
  DibBitmap& layer = screen.textLayer.bitmap;
  const int32_t width = layer.width, height = layer.height;
  // The row arithmetic below needs a 24-bit layer and a coverage map of the same size; otherwise
  // both are cleared whole.
  if (!HasPicture(layer) || layer.bitCount != 24 ||
      screen.textCoverage.size() != size_t(width) * size_t(height)) {
    FillSurface(screen.textLayer, 0x000000);
    std::fill(screen.textCoverage.begin(), screen.textCoverage.end(), 0);
  } else {
    // Marks are stored unclamped, so INT32_MAX is cut to the last row here; an empty range stays
    // empty and clears nothing.
    const int32_t top = std::max(screen.inkedTop, 0), bottom = std::min(screen.inkedBottom, height - 1);
    if (top <= bottom) {
      // Rows are bottom-up: the screen rows top..bottom are one run from the row of bottom on.
      const size_t rows = size_t(bottom - top + 1);
      // With height 480 and rows 100..120, the run starts at memory row 359 and spans 21 rows.
      // Layer rows are stride bytes long, coverage rows exactly width bytes.
      std::fill_n(RowOf(layer, bottom), rows * size_t(layer.stride), uint8_t(0));
      std::fill_n(screen.textCoverage.data() + size_t(height - 1 - bottom) * size_t(width),
                  rows * size_t(width), uint8_t(0));
    }
  }
  screen.inkedTop = 0;
  screen.inkedBottom = -1;
}

void PresentDisplay(Engine& engine, const PixelRect& rect) {
  PresentSurface(engine, engine.screen.display, rect);
}

// A call that fails one of these checks is dropped, not queued for later.
void PresentSurface(Engine& engine, const Surface& surface, const PixelRect& rect) {
  if (!engine.window.created || engine.window.destroyed) return;
  // A video owns the window while it plays.
  if (engine.sound.videoPlayer.playing) return;
  if (!HasPicture(surface) || surface.bitmap.bitCount != 24) return;
  engine.platform.present(ViewOf(surface), rect);
}

void PresentWholeDisplay(Engine& engine) {
  PresentDisplay(engine,
                 PixelRect{0, 0, engine.screen.display.bitmap.width, engine.screen.display.bitmap.height});
}
