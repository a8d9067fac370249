#include "graphics/compose.h"

#include <gtest/gtest.h>

#include "core/commands.h"
#include "core/main_loop.h"
#include "graphics/effect.h"
#include "graphics_helpers.h"

namespace {

constexpr uint32_t kBackground = 0x204060;
constexpr uint32_t kStale = 0xABCDEF;  // what the work surface held before composing

struct ComposeTest : ::testing::Test {
  ScreenEngine screen{16, 12};
  Engine& e = screen.e();
  Scene& scene = e.scene;

  void SetUp() override {
    FillSurface(e.screen.background, kBackground);
    FillSurface(e.screen.work, kStale);
  }
  // Defines sprite n as a w x h picture of one colour at (x, y), drawn with the opacity.
  void Sprite(int n, uint32_t rgb, int x, int y, int opacity = -1, int w = 1, int h = 1) {
    SpriteSlot& s = scene.sprites[n];
    s.tag.assign("sprite");
    s.visible = 1;
    s.x = x;
    s.y = y;
    s.surface = Filled(w, h, rgb);
    s.surface.opacity = opacity;
  }
  void Standing(int position, uint32_t rgb, int x, int y, int opacity = -1, int w = 1, int h = 1) {
    StandingPicture& p = scene.standing[position];
    p.tag.assign("standing");
    p.x = x;
    p.y = y;
    p.surface = Filled(w, h, rgb);
    p.surface.opacity = opacity;
  }
  uint32_t Work(int x, int y) { return PixelAt(e.screen.work, x, y); }
};

// Each layer blends over what is under it, so the colour of the pixel records
// the order in which the layers were drawn.
TEST_F(ComposeTest, LayersAreDrawnInTheirOrder) {
  struct Layer {
    bool sprite;
    int number;  // sprite number or standing position
    uint32_t rgb;
  };
  // Listed in drawing order: sprites above HumanZ from 255 down, the standing
  // pictures left, centre, right, then sprites from HumanZ down to 0.
  const Layer order[] = {{true, 255, 0xFF0000}, {true, 200, 0x00FF00}, {true, 128, 0x0000FF},
                         {false, kStandingLeft, 0xFFFF00}, {false, kStandingCentre, 0x00FFFF},
                         {false, kStandingRight, 0xFF00FF}, {true, 127, 0x808080},
                         {true, 64, 0x406080}, {true, 0, 0xFFFFFF}};
  uint32_t expected = kBackground;
  int opacity = 90;
  for (const Layer& l : order) {
    if (l.sprite)
      Sprite(l.number, l.rgb, 3, 4, opacity);
    else
      Standing(l.number, l.rgb, 3, 4, opacity);
    expected = BlendRgb(l.rgb, expected, opacity);
    opacity += 17;
  }
  Compose(e, nullptr);
  EXPECT_EQ(Work(3, 4), expected);
  EXPECT_EQ(Work(2, 4), kBackground);

  // With HumanZ 10, sprites 64 and 127 move under the standing pictures: a different blend.
  scene.humanZ = 10;
  Compose(e, nullptr);
  EXPECT_NE(Work(3, 4), expected);
  uint32_t moved = kBackground;
  const int newOrder[] = {0, 1, 2, 6, 7, 3, 4, 5, 8};
  const int opacities[] = {90, 107, 124, 141, 158, 175, 192, 209, 226};
  for (int i : newOrder) moved = BlendRgb(order[i].rgb, moved, opacities[i]);
  EXPECT_EQ(Work(3, 4), moved);
}

TEST_F(ComposeTest, OnlyDefinedVisibleSpritesAreDrawn) {
  Sprite(1, 0xFF0000, 0, 0);
  Sprite(2, 0x00FF00, 1, 0);
  scene.sprites[2].visible = 0;
  Sprite(3, 0x0000FF, 2, 0);
  scene.sprites[3].tag.clear();
  Compose(e, nullptr);
  EXPECT_EQ(Work(0, 0), 0xFF0000u);
  EXPECT_EQ(Work(1, 0), kBackground);
  EXPECT_EQ(Work(2, 0), kBackground);
}

TEST_F(ComposeTest, AllSpritesHiddenLeavesOutSpritesAndStandingPictures) {
  Sprite(200, 0xFF0000, 0, 0);
  Sprite(5, 0x00FF00, 1, 0);
  Standing(kStandingCentre, 0x0000FF, 2, 0);
  scene.allSpritesHidden = true;
  Compose(e, nullptr);
  EXPECT_EQ(Work(0, 0), kBackground);
  EXPECT_EQ(Work(1, 0), kBackground);
  EXPECT_EQ(Work(2, 0), kBackground);
}

TEST_F(ComposeTest, ModeSayaWithWindowEraseLeavesOutSpritesZeroToNine) {
  Sprite(0, 0xFF0000, 0, 0);
  Sprite(9, 0x00FF00, 1, 0);
  Sprite(10, 0x0000FF, 2, 0);
  struct Case {
    bool saya, erase, lowDrawn;
  };
  for (const Case& c : {Case{false, false, true}, Case{true, false, true}, Case{false, true, true},
                        Case{true, true, false}}) {
    scene.modeSaya = c.saya;
    scene.windowErase = c.erase;
    Compose(e, nullptr);
    EXPECT_EQ(Work(0, 0), c.lowDrawn ? 0xFF0000u : kBackground) << c.saya << c.erase;
    EXPECT_EQ(Work(1, 0), c.lowDrawn ? 0x00FF00u : kBackground) << c.saya << c.erase;
    EXPECT_EQ(Work(2, 0), 0x0000FFu);
  }
}

TEST_F(ComposeTest, ComposesOnlyTheRectangle) {
  Sprite(0, 0xFF0000, 0, 0, -1, 16, 12);
  const ScreenRect r{2, 3, 5, 4};
  Compose(e, &r);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 4;
      ASSERT_EQ(Work(x, y), inside ? 0xFF0000u : kStale) << x << "," << y;
    }
  // A rectangle reaching past the screen is cut to it; one outside does nothing.
  const ScreenRect past{14, 10, 100, 100};
  Compose(e, &past);
  EXPECT_EQ(Work(15, 11), 0xFF0000u);
  FillSurface(e.screen.work, kStale);
  const ScreenRect outside{20, 0, 30, 5}, inverted{5, 5, 4, 4};
  Compose(e, &outside);
  Compose(e, &inverted);
  EXPECT_EQ(Pixels(e.screen.work), Pixels(Filled(16, 12, kStale)));
}

// A full-screen opaque layer makes the background copy unnecessary; the
// picture is the same either way.
TEST_F(ComposeTest, OpaqueFullScreenSpriteLooksTheSameWithOrWithoutOpacity) {
  Sprite(30, 0x336699, -2, -1, 255, 20, 14);
  scene.sprites[30].surface.mode = kModeCopy;
  Compose(e, nullptr);
  const auto covered = Pixels(e.screen.work);
  EXPECT_EQ(covered, Pixels(Filled(16, 12, 0x336699)));
  scene.sprites[30].surface.opacity = -1;
  FillSurface(e.screen.work, kStale);
  Compose(e, nullptr);
  EXPECT_EQ(Pixels(e.screen.work), covered);
}

// A covering layer that this composition does not draw must not stop the
// background from being drawn, or the old picture would stay.
TEST_F(ComposeTest, BackgroundIsDrawnWhenTheCoveringLayerIsNot) {
  const auto check = [&](const char* what) {
    FillSurface(e.screen.work, kStale);
    Compose(e, nullptr);
    EXPECT_EQ(Work(0, 0), kBackground) << what;
  };
  Sprite(3, 0x336699, 0, 0, 255, 16, 12);
  scene.allSpritesHidden = true;
  check("all sprites hidden");
  scene.allSpritesHidden = false;
  scene.modeSaya = scene.windowErase = true;
  check("left out in mode_saya");
  scene.modeSaya = scene.windowErase = false;
  scene.sprites[3].surface.cell = 1;
  check("current cell past the last");
  scene.sprites[3].surface.cell = 0;
  scene.sprites[3].x = 1;
  check("one column short");
  scene.sprites[3].x = 0;
  scene.sprites[3].surface.mode = kModeLeftUp;
  check("not an opaque copy");
  // Standing pictures count the same way.
  scene.sprites[3].tag.clear();
  Standing(kStandingLeft, 0x336699, 0, 0, 255, 16, 12);
  scene.allSpritesHidden = true;
  check("standing picture hidden");
  scene.allSpritesHidden = false;
  Compose(e, nullptr);
  EXPECT_EQ(Work(7, 7), 0x336699u);
}

TEST_F(ComposeTest, BackgroundWindowShiftsAndCutsTheBackground) {
  // A 4 x 3 background picture shown at (5, 2), as bgalia makes it.
  std::vector<std::vector<uint32_t>> rows(3, std::vector<uint32_t>(4));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) rows[y][x] = uint32_t(0x100000 + 16 * y + x);
  e.screen.background = Picture(rows);
  scene.backgroundWindow = BackgroundWindow{5, 2, 4, 3};
  for (const ScreenRect& r : {ScreenRect{0, 0, 15, 11}, ScreenRect{6, 3, 15, 11}, ScreenRect{0, 0, 6, 3}}) {
    FillSurface(e.screen.work, kStale);
    Compose(e, &r);
    for (int y = r.y1; y <= r.y2; ++y)
      for (int x = r.x1; x <= r.x2; ++x) {
        const bool shown = x >= 5 && x < 9 && y >= 2 && y < 5;
        ASSERT_EQ(Work(x, y), shown ? rows[y - 2][x - 5] : 0u) << x << "," << y << " in rect from " << r.x1;
      }
  }
  // The window also cuts a larger background picture to its size.
  e.screen.background = Filled(16, 12, 0x777777);
  scene.backgroundWindow = BackgroundWindow{2, 1, 3, 2};
  Compose(e, nullptr);
  EXPECT_EQ(Work(2, 1), 0x777777u);
  EXPECT_EQ(Work(4, 2), 0x777777u);
  EXPECT_EQ(Work(5, 2), 0u);
  EXPECT_EQ(Work(4, 3), 0u);
  EXPECT_EQ(Work(1, 1), 0u);
}

TEST_F(ComposeTest, FiltersWorkInTheirOrder) {
  FillSurface(e.screen.background, 0xFFFFFF);
  SetPixel(e.screen.background, 1, 0, 0x0A141E);  // blue 30, green 20, red 10: grey 20
  struct Case {
    int negative;
    bool monochrome;
    uint32_t colour;
    uint32_t white, other;
  };
  const Case cases[] = {
      {0, false, 0, 0xFFFFFF, 0x0A141E},
      {1, false, 0, 0x000000, 0xF5EBE1},
      {2, false, 0, 0x000000, 0xF5EBE1},
      {7, false, 0, 0xFFFFFF, 0x0A141E},  // other values act as off
      {0, true, 0xFF8040, 0xFF8040, uint32_t(Mul(20, 255) << 16 | Mul(20, 128) << 8 | Mul(20, 64))},
      // Inverted first, then grey 0: black. Grey of the inverted pixel is 235.
      {1, true, 0xFF8040, 0x000000, uint32_t(Mul(235, 255) << 16 | Mul(235, 128) << 8 | Mul(235, 64))},
      // Monochrome first, then inverted.
      {2, true, 0xFF8040, 0x007FBF,
       0xFFFFFF ^ uint32_t(Mul(20, 255) << 16 | Mul(20, 128) << 8 | Mul(20, 64))},
  };
  for (const Case& c : cases) {
    scene.negative = c.negative;
    scene.monochrome = c.monochrome;
    scene.monochromeRed = c.colour >> 16;
    scene.monochromeGreen = (c.colour >> 8) & 0xFF;
    scene.monochromeBlue = c.colour & 0xFF;
    const ScreenRect r{0, 0, 1, 0};
    FillSurface(e.screen.work, kStale);
    Compose(e, &r);
    EXPECT_EQ(Work(0, 0), c.white) << c.negative << " " << c.monochrome;
    EXPECT_EQ(Work(1, 0), c.other) << c.negative << " " << c.monochrome;
    EXPECT_EQ(Work(2, 0), kStale);  // filters touch only the rectangle
  }
}

TEST_F(ComposeTest, FlushScreenShowsTheDirtyRegion) {
  FillSurface(e.screen.display, 0x010101);
  Sprite(7, 0xFF0000, 4, 4, -1, 3, 2);
  MarkDirty(e, 4, 4, 4 + 3 + 1, 4 + 2 + 1);
  FlushScreen(e, 1);
  EXPECT_TRUE(IsEmpty(e.screen.dirtyRect));
  const FrameView window = screen.platform.windowPicture();
  Surface shown;
  CreateSurface(shown, window.width, window.height);
  std::copy(window.pixels, window.pixels + size_t(window.stride) * window.height, shown.bitmap.pixels.begin());
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool dirty = x >= 4 && x <= 8 && y >= 4 && y <= 7;
      const bool sprite = x >= 4 && x <= 6 && y >= 4 && y <= 5;
      const uint32_t want = !dirty ? 0x010101u : sprite ? 0xFF0000u : kBackground;
      ASSERT_EQ(PixelAt(e.screen.display, x, y), want) << x << "," << y;
      // The window got the dirty rectangle (the rest of it was never presented).
      if (dirty) {
        ASSERT_EQ(PixelAt(shown, x, y), want) << x << "," << y;
      }
    }
  // Effect 0 leaves the display alone and the change pending.
  Sprite(7, 0x00FF00, 4, 4, -1, 3, 2);
  MarkDirty(e, 4, 4, 8, 7);
  const ScreenRect pending = e.screen.dirtyRect;
  Compose(e, &pending);
  RunEffect(e, 0, 0, {}, &pending);
  EXPECT_EQ(PixelAt(e.screen.display, 4, 4), 0xFF0000u);
  EXPECT_FALSE(IsEmpty(e.screen.dirtyRect));
  FlushScreen(e, 1);
  EXPECT_EQ(PixelAt(e.screen.display, 4, 4), 0x00FF00u);
}

TEST(MarkDirty, WidensAndClampsToTheScreen) {
  ScreenEngine screen(640, 480);
  Engine& e = screen.e();
  struct Step {
    ScreenRect mark;
    ScreenRect after;
  };
  const Step steps[] = {
      {{-5, -5, 10, 10}, {0, 0, 10, 10}},
      {{700, 500, 900, 700}, {0, 0, 639, 479}},
  };
  for (const Step& s : steps) {
    MarkDirty(e, s.mark.x1, s.mark.y1, s.mark.x2, s.mark.y2);
    const DirtyRect& d = e.screen.dirtyRect;
    EXPECT_EQ(d.x1, s.after.x1);
    EXPECT_EQ(d.y1, s.after.y1);
    EXPECT_EQ(d.x2, s.after.x2);
    EXPECT_EQ(d.y2, s.after.y2);
  }
  // An empty region takes the new rectangle as it is (clamped), even far from the old one.
  EmptyDirtyRect(e.screen.dirtyRect);
  MarkDirty(e, 100, 50, 120, 60);
  MarkDirty(e, 20, 200, 30, 210);
  EXPECT_EQ(e.screen.dirtyRect.x1, 20);
  EXPECT_EQ(e.screen.dirtyRect.y1, 50);
  EXPECT_EQ(e.screen.dirtyRect.x2, 120);
  EXPECT_EQ(e.screen.dirtyRect.y2, 210);
  // The whole screen, as (0, 0, width, height) marks it.
  EmptyDirtyRect(e.screen.dirtyRect);
  MarkDirty(e, 0, 0, 640, 480);
  EXPECT_EQ(e.screen.dirtyRect.x2, 639);
  EXPECT_EQ(e.screen.dirtyRect.y2, 479);
}

TEST(ScreenSurfaces, GameResetClearsTheLayersAndTheScreen) {
  ScreenEngine screen(16, 12);
  Engine& e = screen.e();
  e.scene.sprites[4].tag.assign("a.bmp");
  e.scene.sprites[4].x = 9;
  e.scene.sprites[4].surface = Filled(2, 2, 0xFFFFFF);
  e.scene.standing[kStandingRight].tag.assign("b.bmp");
  e.scene.standing[kStandingRight].surface = Filled(2, 2, 0xFFFFFF);
  e.scene.allSpritesHidden = true;
  e.scene.humanZ = 40;
  FillSurface(e.screen.display, 0xFFFFFF);
  e.screen.textCoverage[5] = 200;
  MarkDirty(e, 1, 1, 4, 4);
  ResetSceneDefaults(e);
  ClearScreenSurfaces(e);
  EXPECT_EQ(e.scene.sprites[4].tag.size, 0);
  EXPECT_EQ(e.scene.sprites[4].x, 0);
  EXPECT_FALSE(HasPicture(e.scene.sprites[4].surface));
  EXPECT_EQ(e.scene.standing[kStandingRight].tag.size, 0);
  EXPECT_FALSE(HasPicture(e.scene.standing[kStandingRight].surface));
  EXPECT_FALSE(e.scene.allSpritesHidden);
  EXPECT_EQ(e.scene.humanZ, 40);  // a define-block setting
  EXPECT_EQ(PixelAt(e.screen.display, 3, 3), 0u);
  EXPECT_EQ(e.screen.textCoverage[5], 0);
  EXPECT_TRUE(IsEmpty(e.screen.dirtyRect));
}

TEST(ScreenSurfaces, AreMadeWithTheScreenSize) {
  ScreenEngine screen(800, 600);
  const ScreenSurfaces& s = screen.e().screen;
  for (const Surface* surface : {&s.display, &s.work, &s.background, &s.effect, &s.textLayer}) {
    EXPECT_EQ(surface->bitmap.width, 800);
    EXPECT_EQ(surface->bitmap.height, 600);
    EXPECT_EQ(surface->bitmap.bitCount, 24);
  }
  EXPECT_EQ(s.textCoverage.size(), 480000u);
  EXPECT_EQ(s.glyph.bitmap.width, 128);
  EXPECT_EQ(s.glyph.context.textColour, 0xFFFFFFu);
  EXPECT_EQ(s.glyph.context.backColour, 0u);
  EXPECT_TRUE(s.glyph.context.opaqueBackground);
}

TEST(ScreenCommands, ModeSayaAndWindowBackAreDefineSettings) {
  ScreenEngine screen;
  Engine& e = screen.e();
  for (const char* name : {"mode_saya", "windowback"}) {
    const CommandSpec* spec = FindCommand(e.commands, name);
    ASSERT_NE(spec, nullptr) << name;
    ASSERT_NE(spec->handler, nullptr) << name;
    spec->handler(e);
  }
  EXPECT_TRUE(e.scene.modeSaya);
  EXPECT_EQ(e.textWindow.windowBack, 1);
  // windowback is never reset; the text window's other state is.
  e.textWindow.inComposition = 1;
  ResetTextDefaults(e);
  EXPECT_EQ(e.textWindow.windowBack, 1);
  EXPECT_EQ(e.textWindow.inComposition, 0);
}

}  // namespace
