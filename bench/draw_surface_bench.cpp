// Drawing a full 800 x 600 screen. Each drawing benchmark also times memcpy
// of the same 1.44 MB in the same run and reports the ratio as x_memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "core/engine.h"
#include "graphics/blend_row.h"
#include "graphics/compose.h"
#include "graphics/draw_surface.h"
#include "platform/headless/headless_platform.h"
#include "memcpy_reference.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr size_t kScreenBytes = size_t(kWidth) * kHeight * 3;

void Randomise(Surface& s, uint32_t seed) {
  std::mt19937 random(seed);
  for (uint8_t& b : s.bitmap.pixels) b = static_cast<uint8_t>(random());
}

void BM_MemcpyScreen(benchmark::State& state) {
  std::vector<uint8_t> from(kScreenBytes, 1), to(kScreenBytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kScreenBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_MemcpyScreen);

// A full-screen picture of random pixels (an alpha picture with a random mask)
// over a random screen.
void DrawFullScreen(benchmark::State& state, int32_t mode, int32_t opacity) {
  Surface source, target;
  CreateSurface(source, mode == kModeAlpha ? 2 * kWidth : kWidth, kHeight);
  CreateSurface(target, kWidth, kHeight);
  Randomise(source, 1);
  Randomise(target, 2);
  source.mode = mode;
  source.opacity = opacity;
  RunAgainstMemcpy(state, kScreenBytes, [&] { DrawSurface(source, target, nullptr, 0, 0, kWidth, kHeight); });
}

void BM_DrawAlpha(benchmark::State& state) { DrawFullScreen(state, kModeAlpha, -1); }
BENCHMARK(BM_DrawAlpha);

// A picture-like alpha picture: a figure whose mask is opaque in the middle,
// transparent around it and soft for 16 pixels at its edge, over a random screen.
void BM_DrawAlphaFigure(benchmark::State& state) {
  Surface source, target;
  CreateSurface(source, 2 * kWidth, kHeight);
  CreateSurface(target, kWidth, kHeight);
  Randomise(source, 1);
  Randomise(target, 2);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int dx = std::abs(x - kWidth / 2), dy = std::abs(y - kHeight / 2);
      const int outside = std::max(dx - 250, dy - 250);  // distance outside a 500 x 500 square
      const int m = outside <= 0 ? 0 : outside >= 16 ? 255 : outside * 16;
      uint8_t* p = RowOf(source.bitmap, y) + 3 * (kWidth + x);
      p[0] = p[1] = p[2] = static_cast<uint8_t>(m);
    }
  source.mode = kModeAlpha;
  RunAgainstMemcpy(state, kScreenBytes, [&] { DrawSurface(source, target, nullptr, 0, 0, kWidth, kHeight); });
}
BENCHMARK(BM_DrawAlphaFigure);
void BM_DrawAlphaOpacity(benchmark::State& state) { DrawFullScreen(state, kModeAlpha, 128); }
BENCHMARK(BM_DrawAlphaOpacity);
void BM_DrawCopy(benchmark::State& state) { DrawFullScreen(state, kModeCopy, -1); }
BENCHMARK(BM_DrawCopy);
void BM_DrawOpacity(benchmark::State& state) { DrawFullScreen(state, kModeCopy, 128); }
BENCHMARK(BM_DrawOpacity);
void BM_DrawKeyed(benchmark::State& state) { DrawFullScreen(state, kModeLeftUp, -1); }
BENCHMARK(BM_DrawKeyed);

// The alpha rows of BM_DrawAlpha through the blend table alone, as processors
// without AVX2 run them.
void BM_AlphaRowsTableOnly(benchmark::State& state) {
  Surface source, target;
  CreateSurface(source, 2 * kWidth, kHeight);
  CreateSurface(target, kWidth, kHeight);
  Randomise(source, 1);
  Randomise(target, 2);
  uint8_t alphaOfMask[256];
  for (int m = 0; m < 256; ++m) alphaOfMask[m] = static_cast<uint8_t>(255 - m);
  RunAgainstMemcpy(state, kScreenBytes, [&] {
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* src = RowOf(source.bitmap, y);
      BlendMaskRow(BlendKernel::Table, RowOf(target.bitmap, y), src, src + 3 * kWidth, kWidth, -1, alphaOfMask);
    }
  });
}
BENCHMARK(BM_AlphaRowsTableOnly);

// A whole-screen composition: the background and a full-screen alpha sprite.
void BM_ComposeScreen(benchmark::State& state) {
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr});
  auto engine = std::make_unique<Engine>(platform);
  engine->window.screenWidth = kWidth;
  engine->window.screenHeight = kHeight;
  CreateScreenSurfaces(*engine);
  CreateLayerSurfaces(*engine);
  Randomise(engine->screen.background, 3);
  SpriteSlot& sprite = engine->scene.sprites[10];
  sprite.tag.assign("sprite");
  sprite.visible = 1;
  CreateSurface(sprite.surface, 2 * kWidth, kHeight);
  Randomise(sprite.surface, 4);
  sprite.surface.mode = kModeAlpha;
  RunAgainstMemcpy(state, kScreenBytes, [&] { Compose(*engine, nullptr); });
}
BENCHMARK(BM_ComposeScreen);

}  // namespace
