/*
 * Creates the screen's surfaces, blackens them and copies them to the window. The present
 * functions all end in PresentSurface, which holds the checks and drops a request silently when
 * one fails. Sizes come from engine.window, so the screen size must be set before the create
 * functions run.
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
  // The cast makes the product a size_t, so it isn't computed in int; 640 x 480 gives 307200
  // bytes.
  s.textCoverage.assign(static_cast<size_t>(w) * h, 0);
}

void ClearScreenSurfaces(Engine& engine) {
  ScreenSurfaces& s = engine.screen;
  // The glyph surface is left out: it isn't sized to the screen and keeps its content.
  for (Surface* surface : {&s.display, &s.work, &s.background, &s.effect, &s.textLayer})
    FillSurface(*surface, 0x000000);
  std::fill(s.textCoverage.begin(), s.textCoverage.end(), 0);
  EmptyDirtyRect(s.dirtyRect);
}

void PresentDisplay(Engine& engine, const PixelRect& rect) {
  PresentSurface(engine, engine.screen.display, rect);
}

void PresentSurface(Engine& engine, const Surface& surface, const PixelRect& rect) {
  if (!engine.window.created || engine.window.destroyed) return;
  // A video owns the window while it plays.
  if (engine.sound.videoPlayer.playing) return;
  if (!HasPicture(surface) || surface.bitmap.bitCount != 24) return;
  engine.platform.present(ViewOf(surface), rect);
}

void PresentWholeDisplay(Engine& engine) {
  PresentDisplay(engine, PixelRect{0, 0, engine.screen.display.bitmap.width, engine.screen.display.bitmap.height});
}
