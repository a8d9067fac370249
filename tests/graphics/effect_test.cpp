// The transition effects on a 64 x 48 screen: what the window shows part-way
// (headless screenshots at chosen virtual times) and at the end, how long
// each takes on the engine clock, and the skip rules.
#include <gtest/gtest.h>

#include <set>

#include "core/engine.h"
#include "effect_helpers.h"
#include "graphics/bmp.h"
#include "graphics/compose.h"
#include "graphics/effect_mask.h"

namespace {

constexpr int kW = 64, kH = 48;

bool Inside(const ScreenRect& r, int x, int y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

// Cross-fade over the whole screen, 1016 ms: the alpha is 1 + t / 4 at t ms,
// each step giving its alpha to the odd bytes (first step) or the even bytes
// (second step) in turn.
TEST(Effects, CrossFadeHalfWayBlendsAlternateBytes) {
  EffectScreen s;
  s.screenshotsAfter({0, 510, 511});
  const uint32_t took = s.run(10, 1016);
  EXPECT_EQ(took, 1016u + 30u); // the last alpha at the duration, then the effect pause
  // Step 1: alpha 1 on the odd bytes of each row, the even ones still old.
  ExpectImage(
      s.shot(0),
      [](int x, int y) {
        return FadeBytes(EffectScreen::Old(x, y), EffectScreen::New(x, y),
                         [&](int c) { return (3 * x + c) % 2 ? 1 : 0; });
      },
      "first step");
  // 508 ms: step 128 with alpha 128 on the even bytes; the odd ones keep 127.
  for (size_t n : {1u, 2u})
    ExpectImage(
        s.shot(n),
        [](int x, int y) {
          return FadeBytes(EffectScreen::Old(x, y), EffectScreen::New(x, y),
                           [&](int c) { return (3 * x + c) % 2 ? 127 : 128; });
        },
        "half way");
  ExpectSurface(s.e().screen.display, EffectScreen::New, "display at the end");
  ExpectImage(s.window(), EffectScreen::New, "window at the end");
  EXPECT_TRUE(IsEmpty(s.e().screen.dirtyRect));
}

// A part of the screen: the parity counts from the rectangle's first byte, and
// nothing outside it changes.
TEST(Effects, CrossFadeOfARectangleLeavesTheRestAlone) {
  EffectScreen s;
  const ScreenRect r{11, 5, 30, 20};
  MarkDirty(s.e(), 0, 0, 3, 3);
  s.screenshotsAfter({510});
  s.run(10, 1016, &r);
  ExpectImage(
      s.shot(0),
      [&](int x, int y) {
        if (!Inside(r, x, y)) return EffectScreen::Old(x, y);
        return FadeBytes(EffectScreen::Old(x, y), EffectScreen::New(x, y),
                         [&](int c) { return (3 * (x - r.x1) + c) % 2 ? 127 : 128; });
      },
      "half way");
  ExpectSurface(
      s.e().screen.display,
      [&](int x, int y) { return Inside(r, x, y) ? EffectScreen::New(x, y) : EffectScreen::Old(x, y); },
      "display at the end");
  EXPECT_TRUE(IsEmpty(s.e().screen.dirtyRect)) << "the effect empties the dirty region";
}

// Which pixels show the new picture part-way through the stepped effects.
struct StepCase {
  int32_t type;
  int32_t duration;
  ScreenRect rect;
  uint32_t at; // ms after the start
  std::function<bool(int x, int y)> isNew;
  PixelRule moved; // for the scrolls: the whole expected picture
};

TEST(Effects, SteppedEffectsShowTheirPatternPartWay) {
  const ScreenRect part{5, 3, 40, 30}, whole{0, 0, kW - 1, kH - 1};
  auto columnsOf = [](std::set<int> set) { return [set](int x, int) { return set.count(x) > 0; }; };
  auto rowsOf = [](std::set<int> set) { return [set](int, int y) { return set.count(y) > 0; }; };
  const std::vector<StepCase> cases = {
      // Blinds of 16, 100 ms a step: 4 steps at 350 ms (or 2 at 150).
      {2, 1600, part, 350, [&](int x, int y) { return Inside(part, x, y) && (x - 5) % 16 < 4; }, nullptr},
      {3, 1600, part, 150, [&](int x, int y) { return Inside(part, x, y) && (x - 5) % 16 >= 14; }, nullptr},
      {4, 1600, part, 350, [&](int x, int y) { return Inside(part, x, y) && (y - 3) % 16 < 4; }, nullptr},
      {5, 1600, part, 150, [&](int x, int y) { return Inside(part, x, y) && (y - 3) % 16 >= 14; }, nullptr},
      // Sweeps, 100 ms a step (48000 * 64 / 30720 and 42000 * 48 / 20160): three steps at 250 ms.
      {6, 48000, whole, 250, columnsOf({0, 1, 2, 24, 25, 48}), nullptr},
      {7, 48000, whole, 250, columnsOf({0, 1, 22, 23, 24, 45, 46, 47}), nullptr},
      {8, 42000, whole, 250, rowsOf({0, 1, 2, 24, 25}), nullptr},
      {9, 42000, whole, 250, rowsOf({6, 7, 8, 29, 30, 31}), nullptr},
      {6, 48000, part, 250, [&](int x, int y) { return Inside(part, x, y) && (x == 24 || x == 25); },
       nullptr},
      // Mosaic in: its first step is one block of 160, wider than this screen,
      // in the new picture's bottom-left colour.
      {17, 1000, part, 50, nullptr, [](int, int) { return EffectScreen::New(0, kH - 1); }},
      // Scrolls, 100 ms a step, two steps at 150 ms; they ignore the rectangle.
      {11, 80000, part, 150, nullptr,
       [](int x, int y) { return x < 16 ? EffectScreen::New(48 + x, y) : EffectScreen::Old(x - 16, y); }},
      {12, 80000, part, 150, nullptr,
       [](int x, int y) { return x < 48 ? EffectScreen::Old(x + 16, y) : EffectScreen::New(x - 48, y); }},
      {13, 80000, part, 150, nullptr,
       [](int x, int y) { return y < 12 ? EffectScreen::New(x, 36 + y) : EffectScreen::Old(x, y - 12); }},
      {14, 80000, part, 150, nullptr,
       [](int x, int y) { return y < 36 ? EffectScreen::Old(x, y + 12) : EffectScreen::New(x, y - 36); }},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    EffectScreen s;
    s.screenshotsAfter({c.at});
    s.run(c.type, c.duration, &c.rect);
    const PixelRule expected = c.moved ? c.moved : PixelRule([&](int x, int y) {
      return c.isNew(x, y) ? EffectScreen::New(x, y) : EffectScreen::Old(x, y);
    });
    ExpectImage(s.shot(0), expected, "part-way");
  }
}

// Mosaic out: blocks counted from the bottom-left corner, each in the colour
// of its bottom-left pixel of the old picture; the last step (blocks of 160)
// stays on the screen, and the new picture waits for the next flush.
TEST(Effects, MosaicOutStaysUntilTheNextFlush) {
  EffectScreen s;
  s.screenshotsAfter({50, 150});
  const uint32_t took = s.run(16, 1000);
  EXPECT_EQ(took, 6 * 100u + 30u);
  auto block = [](int size) {
    return [size](int x, int y) {
      const int fromBottom = (kH - 1 - y) / size * size;
      return EffectScreen::Old(x / size * size, kH - 1 - fromBottom);
    };
  };
  ExpectImage(s.shot(0), block(5), "blocks of 5");
  ExpectImage(s.shot(1), block(10), "blocks of 10");
  ExpectImage(s.window(), block(160), "after the effect");
  ExpectSurface(s.e().screen.display, block(160), "display after the effect");
  const DirtyRect& dirty = s.e().screen.dirtyRect;
  EXPECT_EQ(dirty.x1, 0);
  EXPECT_EQ(dirty.y1, 0);
  EXPECT_EQ(dirty.x2, kW - 1);
  EXPECT_EQ(dirty.y2, kH - 1);
  // The next flush composes the (black) background and shows it.
  FlushScreen(s.e(), 1);
  ExpectImage(
      s.window(), [](int, int) { return 0u; }, "after the flush");
}

// Every effect ends with the new picture in the rectangle (the whole screen
// for the scrolls and the mosaic in), in the stated time on the engine clock.
TEST(Effects, EachTypeEndsWithTheNewPictureInItsTime) {
  struct EndCase {
    int32_t type;
    int32_t duration;
    uint32_t took;
    bool wholeScreen;
  };
  const ScreenRect part{5, 3, 40, 30};
  const std::vector<EndCase> cases = {
      {1, 5000, 0, false},             // the cut: no steps and no pause
      {2, 1600, 16 * 100 + 30, false}, // 16 steps of d / 16
      {4, 1000, 16 * 62 + 30, false},  // integer step times
      {6, 48000, 5 * 100 + 30, false}, // p = 0, 24, ..., 96 on a 64-wide screen
      {8, 42000, 5 * 100 + 30, false}, // p = 0, 24, ..., 96 up to 48 * 1010 / 480 - 1
      {10, 1016, 1016 + 30, false},
      {10, 0, 30, false},              // no duration: the fade ends at once
      {11, 80000, 8 * 100 + 30, true}, // 64 / 8 strips
      {12, 80000, 8 * 100 + 30, true},
      {13, 80000, 8 * 100 + 30, true}, // 48 / 6 strips
      {14, 80000, 8 * 100 + 30, true},
      {17, 1000, 6 * 100 + 30, true},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " duration " + std::to_string(c.duration));
    EffectScreen s;
    EXPECT_EQ(s.run(c.type, c.duration, &part), c.took);
    const PixelRule expected = [&](int x, int y) {
      return c.wholeScreen || Inside(part, x, y) ? EffectScreen::New(x, y) : EffectScreen::Old(x, y);
    };
    ExpectSurface(s.e().screen.display, expected, "display");
    ExpectImage(s.window(), expected, "window");
  }
}

TEST(Effects, HoldKeepsThePictureForTheDurationAndLeavesItDirty) {
  EffectScreen s;
  MarkDirty(s.e(), 2, 2, 5, 5);
  s.screenshotsAfter({500});
  EXPECT_EQ(s.run(90, 1000), 1000u + 30u);
  ExpectImage(s.shot(0), EffectScreen::Old, "during the hold");
  ExpectSurface(s.e().screen.display, EffectScreen::Old, "after the hold");
  EXPECT_EQ(s.e().screen.dirtyRect.x2, kW - 1);
  EXPECT_EQ(s.e().screen.dirtyRect.y2, kH - 1);
}

TEST(Effects, EffectPauseFollowsEveryEffectButTheCut) {
  EffectScreen s;
  s.e().effectSettings.pauseMs = 250;
  EXPECT_EQ(s.run(2, 160), 160u + 250u);
  EXPECT_EQ(s.run(1, 160), 0u);
  s.e().effectSettings.pauseMs = 0;
  EXPECT_EQ(s.run(2, 160), 160u);
}

// A mask picture of 3 x 2 pixels, tiled over the screen from the top-left;
// only its blue byte counts.
constexpr uint8_t kMaskValues[2][3] = {{0, 40, 100}, {160, 220, 255}};
int MaskAt(int x, int y) { return kMaskValues[y % 2][x % 3]; }

void WriteMask(const EffectScreen& s, const std::string& name) {
  Surface mask;
  CreateSurface(mask, 3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      SetPixel(mask, x, y, 0x804000 | kMaskValues[y][x]);
  ASSERT_TRUE(SaveBmpFile(mask.bitmap, s.folder.path() + name));
}

TEST(Effects, MaskIsTiledWithItsBlueByteInEveryChannel) {
  Surface mask;
  CreateSurface(mask, 3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      SetPixel(mask, x, y, 0x804000 | kMaskValues[y][x]);
  Surface target;
  CreateSurface(target, 10, 5);
  ASSERT_TRUE(TileEffectMask(mask, target));
  ExpectSurface(
      target, [](int x, int y) { return uint32_t(MaskAt(x, y)) * 0x010101; }, "tiled mask");
  Surface empty;
  EXPECT_FALSE(TileEffectMask(empty, target));
}

// Mask wipe over 25400 ms: the threshold is 1 + t / 100 at t ms; pixels whose
// mask value is at most the threshold show the new picture.
TEST(Effects, MaskWipeUncoversPixelsUpToTheThreshold) {
  EffectScreen s;
  WriteMask(s, "wipe.bmp");
  s.screenshotsAfter({50, 10050, 21950});
  EXPECT_EQ(s.run(15, 25400, nullptr, "wipe.bmp"), 25400u + 30u);
  const int thresholds[] = {1, 101, 220};
  for (size_t n = 0; n < 3; ++n) {
    const int threshold = thresholds[n];
    ExpectImage(
        s.shot(n),
        [&](int x, int y) {
          return MaskAt(x, y) <= threshold ? EffectScreen::New(x, y) : EffectScreen::Old(x, y);
        },
        "threshold " + std::to_string(threshold));
  }
  ExpectSurface(s.e().screen.display, EffectScreen::New, "the mask's white pixels come with the end step");
}

// Mask cross-fade over 5110 ms: the threshold is 1 + t / 10; a pixel shows
// alpha threshold - mask, cut to 0-255.
TEST(Effects, MaskCrossFadeBlendsByThresholdLessMask) {
  EffectScreen s;
  WriteMask(s, "fade.bmp");
  const ScreenRect r{4, 4, 50, 40};
  s.screenshotsAfter({1495, 3005});
  EXPECT_EQ(s.run(18, 5110, &r, "fade.bmp"), 5110u + 30u);
  const int thresholds[] = {150, 301};
  for (size_t n = 0; n < 2; ++n) {
    const int threshold = thresholds[n];
    ExpectImage(
        s.shot(n),
        [&](int x, int y) {
          if (!Inside(r, x, y)) return EffectScreen::Old(x, y);
          const int a = std::clamp(threshold - MaskAt(x, y), 0, 255);
          return FadeBytes(EffectScreen::Old(x, y), EffectScreen::New(x, y), [&](int) { return a; });
        },
        "threshold " + std::to_string(threshold));
  }
  ExpectSurface(
      s.e().screen.display,
      [&](int x, int y) { return Inside(r, x, y) ? EffectScreen::New(x, y) : EffectScreen::Old(x, y); },
      "display at the end");
}

// A mask that does not load (where missing pictures are not errors) makes the effect a cut.
TEST(Effects, MissingMaskMakesTheMaskEffectsACut) {
  for (int32_t type : {15, 18}) {
    EffectScreen s;
    s.e().pictureLoadSettings.noLoadError = true;
    EXPECT_EQ(s.run(type, 5000, nullptr, "nothing.bmp"), 30u) << type;
    ExpectSurface(s.e().screen.display, EffectScreen::New, "display");
  }
}

// Skip mode or Ctrl (the window in the foreground) run an effect 8 times
// faster, or as a cut when effectcut was given.
TEST(Effects, SkippingShortensOrCutsEffects) {
  struct SkipCase {
    bool skipMode;
    bool ctrl;
    bool effectCut;
    uint32_t took; // blinds of 1600 ms
  };
  const std::vector<SkipCase> cases = {
      {false, false, false, 1630},
      {true, false, false, 16 * 12 + 30}, // 1600 / 8 = 200, 12 ms a step
      {false, true, false, 16 * 12 + 30},
      {true, false, true, 0},
      {false, true, true, 0},
      {false, false, true, 1630},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.skipMode) + std::to_string(c.ctrl) + std::to_string(c.effectCut));
    EffectScreen s;
    s.e().modes.skipMode = c.skipMode;
    s.e().effectSettings.cutWhenSkipping = c.effectCut;
    if (c.ctrl) {
      InputEvent ctrl;
      ctrl.kind = InputKind::Ctrl;
      ctrl.value = 1;
      s.platform.setInput({ctrl});
      CollectEvents(s.e());
      ASSERT_TRUE(KeyDown(s.e(), kKeyControl));
    }
    EXPECT_EQ(s.run(2, 1600), c.took);
    ExpectSurface(s.e().screen.display, EffectScreen::New, "display");
  }
  // A fade of about a second takes an eighth of it with Ctrl.
  EffectScreen fade;
  fade.e().modes.skipMode = true;
  EXPECT_EQ(fade.run(10, 1000), 125u + 30u);
}

// A message taken during a step is handled there: a close request ends the
// effect at once, without the end step.
TEST(Effects, CloseRequestDuringAnEffectEndsIt) {
  EffectScreen s;
  InputEvent close;
  close.time = 250;
  close.kind = InputKind::Close;
  s.platform.setInput({close});
  s.run(2, 1600);
  EXPECT_TRUE(s.e().window.destroyed);
  EXPECT_LT(s.platform.now(), 500u);
}

// A step waits on the wait core: a close request is handled when it comes,
// within a long step (blinds of 1 s a step) or the pause after an effect, not
// only when the next step begins or the pause is over.
TEST(Effects, ACloseRequestIsHandledWithinALongStepOrThePause) {
  struct Case {
    const char* what;
    int32_t duration;
    int32_t pauseMs;
  } cases[] = {{"a step of 1 s", 16000, 0}, {"a pause of 5 s", 160, 5000}};
  for (const Case& c : cases) {
    EffectScreen s;
    s.e().effectSettings.pauseMs = c.pauseMs;
    InputEvent close;
    close.time = 250;
    close.kind = InputKind::Close;
    s.platform.setInput({close});
    s.run(2, c.duration);
    EXPECT_TRUE(s.e().window.destroyed) << c.what;
    EXPECT_LT(s.platform.now(), 260u) << c.what;
  }
}

TEST(Effects, UndefinedAndUnknownEffectsAreErrors) {
  struct ErrorCase {
    int32_t type;
    const char* message;
  };
  const std::vector<ErrorCase> cases = {
      {-1, "未定義のエフェクトを使いました"},
      {19, "不正なエフェクト番号です。EFFECT命令をチェックしてください。"},
      {-2, "不正なエフェクト番号です。EFFECT命令をチェックしてください。"},
      {89, "不正なエフェクト番号です。EFFECT命令をチェックしてください。"},
      {91, "不正なエフェクト番号です。EFFECT命令をチェックしてください。"},
  };
  for (const ErrorCase& c : cases) {
    EffectScreen s;
    try {
      s.run(c.type, 100);
      ADD_FAILURE() << "no error for type " << c.type;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.caption, Sjis("エラー")) << c.type;
      EXPECT_EQ(ErrorText(e), Sjis(c.message)) << c.type;
    }
  }
  // Type 0 does nothing at all: the dirty region stays pending.
  EffectScreen s;
  MarkDirty(s.e(), 1, 1, 4, 4);
  EXPECT_EQ(s.run(0, 100), 0u);
  EXPECT_FALSE(IsEmpty(s.e().screen.dirtyRect));
  ExpectSurface(s.e().screen.display, EffectScreen::Old, "display");
}

// With effectcut, skipping turns even an unknown type into the cut.
TEST(Effects, EffectCutWhileSkippingComesBeforeTheTypeCheck) {
  EffectScreen s;
  s.e().modes.skipMode = true;
  s.e().effectSettings.cutWhenSkipping = true;
  EXPECT_EQ(s.run(42, 100), 0u);
  ExpectSurface(s.e().screen.display, EffectScreen::New, "display");
}

} // namespace
