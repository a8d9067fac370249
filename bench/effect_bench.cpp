// Steps of the transition effects over a full 800 x 600 screen, as ratios to
// memcpy of the screen's 1.44 MB in the same run (x_memcpy).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "core/engine.h"
#include "graphics/effect.h"
#include "graphics/effect_rows.h"
#include "memcpy_reference.h"
#include "platform/headless/headless_platform.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr size_t kScreenBytes = size_t(kWidth) * kHeight * 3;

void Randomise(Surface& s, uint32_t seed) {
  std::mt19937 random(seed);
  for (uint8_t& b : s.bitmap.pixels)
    b = static_cast<uint8_t>(random());
}

// An engine with an 800 x 600 window on the virtual clock, the old picture on
// the display and a new one composed in the work surface.
struct EffectScreen {
  HeadlessPlatform platform{HeadlessOptions{false, 60000, nullptr}};
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(platform);
  EffectScreen() {
    engine->window.screenWidth = kWidth;
    engine->window.screenHeight = kHeight;
    platform.createWindow(kWidth, kHeight);
    engine->window.created = true;
    CreateScreenSurfaces(*engine);
    CreateLayerSurfaces(*engine);
    Randomise(engine->screen.display, 1);
    Randomise(engine->screen.work, 2);
    engine->effectSettings.pauseMs = 0;
  }
};

// The blend of one cross-fade step alone: every byte of the screen into the
// effect surface, the two parities with neighbouring alphas.
void CrossFadeBlend(benchmark::State& state, BlendKernel kernel) {
  EffectScreen screen;
  ScreenSurfaces& s = screen.engine->screen;
  const uint8_t alpha[2] = {100, 101};
  RunAgainstMemcpy(state, kScreenBytes, [&] {
    CrossFadeRow(kernel, s.effect.bitmap.pixels.data(), s.display.bitmap.pixels.data(),
                 s.work.bitmap.pixels.data(), kScreenBytes, alpha);
  });
}
void BM_CrossFadeStepBlend(benchmark::State& state) { CrossFadeBlend(state, BestBlendKernel()); }
BENCHMARK(BM_CrossFadeStepBlend);
void BM_CrossFadeStepBlendTableOnly(benchmark::State& state) { CrossFadeBlend(state, BlendKernel::Table); }
BENCHMARK(BM_CrossFadeStepBlendTableOnly);

// Whole cross-fades through RunEffect. On the virtual clock every step takes
// no measured time, so a fade is always 255 steps: the figure is per step,
// each blending the screen, copying it to the window and taking a message.
void BM_CrossFadeStepWhole(benchmark::State& state) {
  EffectScreen screen;
  const double memcpyNs = MemcpyNanoseconds(kScreenBytes);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    RunEffect(*screen.engine, 10, 2560, {}, nullptr);
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  const double perStep = took.count() / double(state.iterations()) / 255;
  state.counters["step_us"] = perStep / 1000;
  state.counters["memcpy_us"] = memcpyNs / 1000;
  state.counters["x_memcpy"] = perStep / memcpyNs;
}
BENCHMARK(BM_CrossFadeStepWhole)->Unit(benchmark::kMillisecond);

// One step of the mask cross-fade and of the mask wipe over the screen.
void BM_MaskCrossFadeStep(benchmark::State& state) {
  EffectScreen screen;
  ScreenSurfaces& s = screen.engine->screen;
  Surface old;
  CreateSurface(old, kWidth, kHeight);
  Randomise(old, 3);
  Randomise(s.effect, 4);
  RunAgainstMemcpy(state, kScreenBytes, [&] {
    MaskFadeRow(BestBlendKernel(), s.display.bitmap.pixels.data(), old.bitmap.pixels.data(),
                s.work.bitmap.pixels.data(), s.effect.bitmap.pixels.data(), kScreenBytes, 300);
  });
}
BENCHMARK(BM_MaskCrossFadeStep);

void BM_MaskWipeStep(benchmark::State& state) {
  EffectScreen screen;
  ScreenSurfaces& s = screen.engine->screen;
  Randomise(s.effect, 4);
  RunAgainstMemcpy(state, kScreenBytes, [&] {
    MaskWipeRow(BestBlendKernel(), s.display.bitmap.pixels.data(), s.work.bitmap.pixels.data(),
                s.effect.bitmap.pixels.data(), kScreenBytes, 128);
  });
}
BENCHMARK(BM_MaskWipeStep);

} // namespace
