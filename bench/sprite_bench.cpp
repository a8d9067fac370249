// Sprites on a 640 x 480 screen: composing 256 alpha sprites of 64 x 64, for
// the whole screen and for one sprite's dirty area, and the animation tick of
// 256 animated sprites when nothing is due, when every picture must be looked
// at, and when all of them step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>

#include "core/engine.h"
#include "graphics/animation.h"
#include "graphics/compose.h"
#include "graphics/sprites.h"
#include "platform/headless/headless_platform.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kSide = 64;
constexpr size_t kScreenBytes = size_t(kWidth) * kHeight * 3;

// Nanoseconds of f, the best of several rounds of n calls.
template <typename F> double BestNanoseconds(int n, F f) {
  double best = 1e18;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
      f();
      benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / n);
  }
  return best;
}

double MemcpyScreenNanoseconds() {
  static std::vector<uint8_t> from(kScreenBytes, 1), to(kScreenBytes, 2);
  return BestNanoseconds(200, [] { std::memcpy(to.data(), from.data(), kScreenBytes); });
}

// Times the loop of the benchmark and reports it as a ratio to the reference (ns).
template <typename F> void RunAgainst(benchmark::State& state, const char* name, double referenceNs, F f) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    f();
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  state.counters[name] = took.count() / double(state.iterations()) / referenceNs;
}

struct SpriteScreen {
  HeadlessPlatform platform{HeadlessOptions{false, 60000, nullptr}};
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(platform);

  // 256 visible sprites of 64 x 64 (alpha: a 128 x 64 picture with its mask),
  // scattered over the screen, some partly outside it. With animated set,
  // each has three cells and a step interval of 1000 ms.
  explicit SpriteScreen(bool animated) {
    engine->window.screenWidth = kWidth;
    engine->window.screenHeight = kHeight;
    CreateScreenSurfaces(*engine);
    CreateLayerSurfaces(*engine);
    std::mt19937 random(7);
    for (uint8_t& b : engine->screen.background.bitmap.pixels)
      b = static_cast<uint8_t>(random());
    const int cells = animated ? 3 : 1;
    for (int n = 0; n < kSpriteCount; ++n) {
      SpriteSlot& sprite = engine->scene.sprites[n];
      sprite.tag.assign("sprite");
      sprite.visible = 1;
      sprite.x = static_cast<int32_t>(random() % (kWidth + kSide)) - kSide / 2;
      sprite.y = static_cast<int32_t>(random() % (kHeight + kSide)) - kSide / 2;
      Surface& s = sprite.surface;
      CreateSurface(s, 2 * kSide * cells, kSide);
      for (uint8_t& b : s.bitmap.pixels)
        b = static_cast<uint8_t>(random());
      s.mode = kModeAlpha;
      s.cellCount = cells;
      s.stepInterval = 1000;
      s.loopMode = kLoopWrap;
      s.stepTime = platform.now();
    }
  }
};

void BM_MemcpyScreen640x480(benchmark::State& state) {
  std::vector<uint8_t> from(kScreenBytes, 1), to(kScreenBytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kScreenBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_MemcpyScreen640x480);

// The whole screen: background and 256 alpha sprites (about 3.4 screens of blended pixels).
void BM_Compose256AlphaSprites(benchmark::State& state) {
  SpriteScreen screen(false);
  RunAgainst(state, "x_memcpy", MemcpyScreenNanoseconds(), [&] { Compose(*screen.engine, nullptr); });
}
BENCHMARK(BM_Compose256AlphaSprites)->Unit(benchmark::kMicrosecond);

// One sprite's dirty area (66 x 66) among the 256: only that rectangle is composed.
void BM_Compose256AlphaSpritesDirtyArea(benchmark::State& state) {
  SpriteScreen screen(false);
  Engine& e = *screen.engine;
  const SpriteSlot& sprite = e.scene.sprites[100];
  const ScreenRect area{std::max(sprite.x, 0), std::max(sprite.y, 0), sprite.x + kSide + 1,
                        sprite.y + kSide + 1};
  const double fullNs = BestNanoseconds(20, [&] { Compose(e, nullptr); });
  RunAgainst(state, "x_full_screen", fullNs, [&] { Compose(e, &area); });
}
BENCHMARK(BM_Compose256AlphaSpritesDirtyArea);

// The tick of every wait when none of 256 animated sprites is due.
void BM_AnimationTickNothingDue(benchmark::State& state) {
  SpriteScreen screen(true);
  Engine& e = *screen.engine;
  AnimationTick(e); // makes the schedule
  // The reference: one pass over every picture, as a tick without the schedule would make.
  const double scanNs = BestNanoseconds(2000, [&] {
    RescheduleAnimation(e);
    AnimationTick(e);
  });
  RunAgainst(state, "x_full_pass", scanNs, [&] { AnimationTick(e); });
  state.counters["full_pass_ns"] = scanNs;
  if (e.scene.sprites[0].surface.cell != 0) state.SkipWithError("a sprite stepped");
}
BENCHMARK(BM_AnimationTickNothingDue);

// All 256 sprites step at once: the steps, the composition of their areas and the cut.
void BM_AnimationTickAllStep(benchmark::State& state) {
  SpriteScreen screen(true);
  Engine& e = *screen.engine;
  for (SpriteSlot& sprite : e.scene.sprites)
    sprite.surface.stepInterval = 0;
  AnimationTick(e);
  const double composeNs = BestNanoseconds(20, [&] { Compose(e, nullptr); });
  RunAgainst(state, "x_full_compose", composeNs, [&] {
    screen.platform.sleep(1);
    AnimationTick(e);
  });
}
BENCHMARK(BM_AnimationTickAllStep)->Unit(benchmark::kMicrosecond);

} // namespace
