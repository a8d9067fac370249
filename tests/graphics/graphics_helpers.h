#pragma once
// Small pictures and engines for the graphics tests.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/engine.h"
#include "graphics/surface.h"
#include "platform/headless/headless_platform.h"

// A 24-bit surface from rows of 0xRRGGBB colours, listed top row first.
inline Surface Picture(const std::vector<std::vector<uint32_t>>& rows) {
  Surface s;
  CreateSurface(s, static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      SetPixel(s, static_cast<int32_t>(x), static_cast<int32_t>(y), rows[y][x]);
  return s;
}

inline Surface Filled(int32_t w, int32_t h, uint32_t rgb) {
  Surface s;
  CreateSurface(s, w, h);
  FillSurface(s, rgb);
  return s;
}

// An 8-bit surface from rows of palette indices and a palette of 0xRRGGBB colours.
inline Surface Indexed(const std::vector<std::vector<uint8_t>>& rows, const std::vector<uint32_t>& palette) {
  Surface s;
  CreateSurface(s, static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), 8);
  uint8_t* p = PaletteOf(s.bitmap);
  for (size_t i = 0; i < palette.size(); ++i) {
    p[4 * i] = palette[i] & 0xFF;
    p[4 * i + 1] = (palette[i] >> 8) & 0xFF;
    p[4 * i + 2] = (palette[i] >> 16) & 0xFF;
  }
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) RowOf(s.bitmap, static_cast<int32_t>(y))[x] = rows[y][x];
  return s;
}

// All pixels of a surface, top row first, as 0xRRGGBB.
inline std::vector<std::vector<uint32_t>> Pixels(const Surface& s) {
  std::vector<std::vector<uint32_t>> rows(s.bitmap.height, std::vector<uint32_t>(s.bitmap.width));
  for (int32_t y = 0; y < s.bitmap.height; ++y)
    for (int32_t x = 0; x < s.bitmap.width; ++x) rows[y][x] = PixelAt(s, x, y);
  return rows;
}

// T[a][b] written out, independent of the table.
inline uint8_t Mul(int a, int b) { return static_cast<uint8_t>(a * b / 255); }
// One blended colour: T[s][alpha] + T[d][255 - alpha] per channel.
inline uint32_t BlendRgb(uint32_t s, uint32_t d, int alpha) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    out |= uint32_t(Mul(sc, alpha) + Mul(dc, 255 - alpha)) << shift;
  }
  return out;
}

// An engine on the headless backend with a small screen, its surfaces made
// and the window created, as after start-up.
struct ScreenEngine {
  HeadlessPlatform platform{HeadlessOptions{false, 60000, nullptr}};
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(platform);
  explicit ScreenEngine(int width = 16, int height = 12) {
    engine->window.screenWidth = width;
    engine->window.screenHeight = height;
    platform.createWindow(width, height);
    engine->window.created = true;
    CreateScreenSurfaces(*engine);
    CreateLayerSurfaces(*engine);
    ClearScreenSurfaces(*engine);
  }
  Engine& e() { return *engine; }
};
