// The drawing paths run for every frame: they must not allocate. This file
// replaces the global allocation functions of the test program to count calls.
#include <gtest/gtest.h>

// The replacements below pair malloc with free on purpose; GCC, inlining them
// at -Os, takes the pair for a new/free mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

#include "graphics/bars.h"
#include "graphics/animation.h"
#include "graphics/compose.h"
#include "graphics/draw_surface.h"
#include "graphics/effect.h"
#include "graphics/bmp.h"
#include "graphics_helpers.h"
#include "tests/support/game_fixture.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Every wait runs the animation tick, stepping or not.
TEST(Allocation, AnimationTicksAllocateNothing) {
  ScreenEngine screen(64, 48);
  Engine& e = screen.e();
  for (int n = 0; n < kSpriteCount; ++n) {
    SpriteSlot& sprite = e.scene.sprites[n];
    sprite.tag.assign("s");
    sprite.visible = 1;
    sprite.x = n % 60;
    sprite.y = n % 40;
    sprite.surface = Filled(12, 4, 0x102030 * (n % 5));
    sprite.surface.cellCount = 3;
    sprite.surface.loopMode = n % 3;  // wrap, stop, back and forth
    sprite.surface.stepInterval = n % 2 ? 5 : kPerCellSteps;
    sprite.surface.cellDurations = {3, 4, 5};
  }
  e.scene.standing[kStandingLeft].tag.assign("l");
  e.scene.standing[kStandingLeft].surface = Filled(8, 8, 0xFFFFFF);
  e.scene.standing[kStandingLeft].surface.cellCount = 2;
  e.scene.standing[kStandingLeft].surface.stepInterval = 2;

  const long before = allocations.load();
  for (int i = 0; i < 100; ++i) {
    AnimationTick(e);
    screen.platform.sleep(1);
  }
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_GT(e.scene.sprites[0].surface.stepTime, 90u);  // they did step, to the end
}

TEST(Allocation, DrawingAndComposingAllocateNothing) {
  ScreenEngine screen(64, 48);
  Engine& e = screen.e();
  FillSurface(e.screen.background, 0x123456);
  const int32_t modes[] = {kModeLeftUp, kModeAlpha, kModeKey, kModeCopy, kModeRightUp};
  for (int n = 0; n < 10; ++n) {
    SpriteSlot& sprite = e.scene.sprites[20 * n];
    sprite.tag.assign("s");
    sprite.visible = 1;
    sprite.x = 3 * n - 5;
    sprite.y = n;
    sprite.surface = n == 9 ? Indexed({{1, 2, 3}, {0, 1, 2}}, {0, 0xFF, 0xFF00, 0xFF0000}) : Filled(40, 20, 0x808080 + n);
    sprite.surface.mode = modes[n % 5];
    sprite.surface.opacity = n % 2 ? -1 : 100;
  }
  e.scene.standing[kStandingCentre].tag.assign("c");
  e.scene.standing[kStandingCentre].surface = Filled(10, 40, 0xFF00FF);
  e.scene.monochrome = true;
  e.scene.negative = 1;
  const ScreenRect part{5, 5, 40, 30};
  const Surface& picture = e.scene.sprites[20].surface;

  const long before = allocations.load();
  Compose(e, nullptr);
  Compose(e, &part);
  MarkDirty(e, 0, 0, 64, 48);
  FlushScreen(e, 1);
  DrawSurface(e, picture, e.screen.work, &part, 2, 2);
  EXPECT_EQ(allocations.load() - before, 0);
  // The counter does count: a surface of its own allocates.
  Surface other = Filled(2, 2, 0);
  EXPECT_GT(allocations.load() - before, 0);
}

TEST(Allocation, BarsAndNumbersDrawWithoutAllocatingOnceRendered) {
  ScreenEngine screen(64, 48);
  Engine& e = screen.e();
  for (int n = 0; n < 5; ++n) {
    e.barsAndNumbers.bars[n] = Bar{2 * n, 3 * n, 40, 3, 10 * n, 40, 0xFF0000};
    PrintedNumber& number = e.barsAndNumbers.numbers[10 * n];
    number.x = 4 * n;
    number.y = 5 * n;
    number.width = 4 + n;
    number.height = 8;
    number.value = 17 * n;
    number.colour = 0x00FF00;
  }
  const ScreenRect part{5, 5, 40, 30};
  Compose(e, nullptr);  // renders the numbers' characters once
  const long before = allocations.load();
  Compose(e, nullptr);
  Compose(e, &part);
  EXPECT_EQ(allocations.load() - before, 0);
}

// The steps of the effects: only the mask effects allocate, once before
// their steps (the mask and the old picture), however many steps they take.
TEST(Allocation, EffectStepsAllocateNothing) {
  ScreenEngine screen(64, 48);
  Engine& e = screen.e();
  FillSurface(e.screen.work, 0x336699);
  const ScreenRect part{3, 3, 40, 30};
  for (int32_t type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 90}) {
    RunEffect(e, type, 500, {}, &part);
    const long before = allocations.load();
    RunEffect(e, type, 1000, {}, &part);
    RunEffect(e, type, 1000, {}, nullptr);
    EXPECT_EQ(allocations.load() - before, 0) << "type " << type;
  }
  GameFolder folder;
  e.life.gameFolder = folder.path();
  ASSERT_TRUE(SaveBmpFile(Picture({{0x000000, 0x808080}, {0x404040, 0xFFFFFF}}).bitmap, folder.path() + "m.bmp"));
  for (int32_t type : {15, 18}) {
    const long before = allocations.load();
    RunEffect(e, type, 100, "m.bmp", &part);
    RunEffect(e, type, 100, "m.bmp", &part);
    const long shortRun = allocations.load() - before;
    RunEffect(e, type, 5000, "m.bmp", &part);
    EXPECT_GT(shortRun, 0) << "type " << type;
    EXPECT_EQ(allocations.load() - before, shortRun / 2 * 3) << "type " << type;
  }
}

}  // namespace
