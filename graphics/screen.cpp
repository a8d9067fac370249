#include "graphics/screen.h"

#include "core/engine.h"

void CreateScreenSurfaces(Engine& engine) {
  const int w = engine.window.screenWidth, h = engine.window.screenHeight;
  CreateSurface(engine.screen.display, w, h);
  CreateSurface(engine.screen.work, w, h);
  CreateSurface(engine.screen.glyph, 128, 128);
}

void CreateLayerSurfaces(Engine& engine) {
  const int w = engine.window.screenWidth, h = engine.window.screenHeight;
  CreateSurface(engine.screen.background, w, h);
  CreateSurface(engine.screen.effect, w, h);
  CreateSurface(engine.screen.textLayer, w, h);
}

void ClearScreenSurfaces(Engine& engine) {
  ScreenSurfaces& s = engine.screen;
  for (Surface* surface : {&s.display, &s.work, &s.background, &s.effect, &s.textLayer})
    FillSurface(*surface, 0x000000);
}

void PresentDisplay(Engine& engine, const PixelRect& rect) {
  if (!engine.window.created || engine.window.destroyed) return;
  if (engine.screen.display.bitmap.pixels.empty()) return;
  engine.platform.present(ViewOf(engine.screen.display), rect);
}

void PresentWholeDisplay(Engine& engine) {
  PresentDisplay(engine, PixelRect{0, 0, engine.screen.display.bitmap.width, engine.screen.display.bitmap.height});
}
