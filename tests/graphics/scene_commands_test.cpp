// The scene commands and the effect parameter as scripts use them: bg, ld,
// cl, tal, print and windoweffect, with what the window shows part-way and
// at the end, and the errors they end with.
#include <gtest/gtest.h>

#include "core/engine.h"
#include "core/main_loop.h"
#include "effect_helpers.h"
#include "graphics/compose.h"
#include "graphics/scene_layers.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Each interpreter step yields once, 10 microseconds on the virtual clock: a
// script's time is its effects' time and a little for its statements.
void ExpectScriptTime(SceneScript& s, uint32_t effects) {
  EXPECT_GE(s.platform().now(), effects);
  EXPECT_LE(s.platform().now(), effects + 12);
}

// "print 0" leaves a change pending; the next print with an effect shows
// everything changed since, here with blinds of 100 ms a step.
TEST(SceneCommands, PrintWithEffectZeroLeavesTheChangePending) {
  SceneScript s("", "bg #ff0000,0\nprint 2,1600");
  s.screenshotsAt({50, 150});
  EXPECT_EQ(s.run().first, "");
  // Until the print, nothing was shown: the first blind is red, the rest still black.
  ExpectImage(
      s.shot(0), [](int x, int) { return x % 16 == 0 ? kRed : 0u; }, "first step of the print");
  ExpectImage(
      s.shot(1), [](int x, int) { return x % 16 < 2 ? kRed : 0u; }, "second step");
  ExpectImage(
      s.window(), [](int, int) { return kRed; }, "after the print");
  ExpectScriptTime(s, 1600 + 30);
}

// The effect number is looked up in the table the define block filled; an
// inline effect gives type, duration and, for the masks, the mask picture.
TEST(SceneCommands, EffectParameterUsesTheTableOrTheInlineEffect) {
  struct Case {
    std::string define, start;
    uint32_t took;
  };
  const std::vector<Case> cases = {
      {"effect 5,2,1600", "bg white,5", 1630},
      {"", "bg white,2,1600", 1630},
      {"", "bg white , 2 , 800", 830},
      {"effect 7,10,1016", "bg white,7", 1046},
      {"effect 8,15,2540,\"m.bmp\"", "bg white,8", 2570},
      {"", "bg white,18,5110,\"m.bmp\"", 5140},
      {"effect 9,1", "bg white,9", 0},
      {"", "bg white,1", 0},
      {"", "bg white,0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.define + " / " + c.start);
    SceneScript s(c.define, c.start);
    s.picture("m.bmp", Filled(4, 4, 0x000080));
    EXPECT_EQ(s.run().first, "");
    ExpectScriptTime(s, c.took);
  }
}

// A mask given inline is the one the effect uses: half the mask is black
// (uncovered at once), half white (only at the end).
TEST(SceneCommands, InlineMaskEffectUsesItsMask) {
  SceneScript s("", "bg white,15,2540,\"half.bmp\"");
  s.picture("half.bmp", Picture({{0x000000, 0xFFFFFF}}));
  s.screenshotsAt({1000});
  EXPECT_EQ(s.run().first, "");
  ExpectImage(
      s.shot(0), [](int x, int) { return x % 2 == 0 ? kWhite : 0u; }, "half way");
  ExpectImage(
      s.window(), [](int, int) { return kWhite; }, "end");
}

TEST(SceneCommands, FailuresEndWithTheirCaptionAndMessage) {
  struct Case {
    std::string define, start;
    const char* caption;
    const char* message;
  };
  const char* undefined = "未定義のエフェクトを使いました";
  const char* badType = "不正なエフェクト番号です。EFFECT命令をチェックしてください。";
  const std::vector<Case> cases = {
      {"effect 1,2,100", "", "パラメータエラー", "effect命令の第一パラメータは2～255です。"},
      {"effect 256,2,100", "", "パラメータエラー", "effect命令の第一パラメータは2～255です。"},
      {"", "print 5", "エラー", undefined},
      {"", "bg black,254", "エラー", undefined},
      // Numbers past the table count as undefined effects.
      {"", "print 256", "エラー", undefined},
      {"", "print -1", "エラー", undefined},
      {"effect 5,20,100", "print 5", "エラー", badType},
      {"", "print 19,100", "エラー", badType},
      {"", "print -1,100", "エラー", undefined},
      {"humanz 256", "", "エラー", "humanz指定が範囲外です。"},
      {"humanz -1", "", "エラー", "humanz指定が範囲外です。"},
      // Mask pictures load when their effect runs.
      {"jpegmode", "print 15,1000,\"gone.bmp\"", "ロードエラー(JPEGMODE)", "gone.jpg"},
      {"jpegmode\neffect 5,18,1000,\"gone.bmp\"", "print 5", "ロードエラー(JPEGMODE)", "gone.jpg"},
      {"", "print 18,1000,\"gone.bmp\"", "ロードエラー", "ファイルgone.bmpを開けません。"},
      // The pictures of bg and ld fail as every picture load does.
      {"", "bg \"gone.bmp\",1", "ロードエラー", "ファイルgone.bmpを開けません。"},
      {"", "ld c,\"gone.bmp\",1", "ロードエラー", "ファイルgone.bmpを開けません。"},
      {"jpegmode", "bg \"gone.bmp\",1", "ロードエラー(JPEGMODE)", "gone.jpg"},
      {"jpegmode", "ld r,\"gone.bmp\",1", "ロードエラー(JPEGMODE)", "gone.jpg"},
      {"", "bg \":l/2,100;gone.bmp\",1", "タグエラー", "タグの指定がおかしいです。"},
  };
  for (const Case& c : cases) {
    SceneScript s(c.define, c.start);
    const auto error = s.run();
    EXPECT_EQ(error.first, c.caption) << c.define << " / " << c.start;
    EXPECT_EQ(error.second, c.message) << c.define << " / " << c.start;
  }
}

// Where missing pictures are no error, a background that did not load is
// black and a standing picture that did not load draws nothing.
TEST(SceneCommands, PicturesThatDoNotLoadUnderNoLoadError) {
  SceneScript s("noloaderror", "bg white,1\nbg \"gone.bmp\",1\nld c,\":c;gone.bmp\",1");
  EXPECT_EQ(s.run().first, "");
  ExpectImage(
      s.window(), [](int, int) { return 0u; }, "window");
  EXPECT_EQ(s.engine().scene.backgroundName, "gone.bmp");
  EXPECT_EQ(std::string(s.engine().scene.standing[1].tag.view()), ":c;gone.bmp");
}

TEST(SceneCommands, WindowEffectIsStoredInBothModes) {
  SceneScript s("windoweffect 10,500", "");
  EXPECT_EQ(s.run().first, "");
  EXPECT_EQ(s.engine().effects.window.type, 10);
  EXPECT_EQ(s.engine().effects.window.duration, 500);
  SceneScript cut("", "windoweffect 18,300,\"w.bmp\"\nwindoweffect 1");
  EXPECT_EQ(cut.run().first, "");
  EXPECT_EQ(cut.engine().effects.window.type, 1);
  EXPECT_EQ(cut.engine().effects.window.duration, 0);
  EXPECT_EQ(cut.engine().effects.window.mask, "");
  SceneScript mask("", "windoweffect 18,300,\"w.bmp\"");
  EXPECT_EQ(mask.run().first, "");
  EXPECT_EQ(mask.engine().effects.window.mask, "w.bmp");
  // A full restart returns the window to the cut.
  ResetRestartDefaults(mask.engine());
  EXPECT_EQ(mask.engine().effects.window.type, 1);
}

TEST(SceneCommands, BackgroundColoursAndNames) {
  struct Case {
    std::string start;
    uint32_t colour;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"bg #ff0000,1", kRed, "#ff0000"},
      {"bg #0000FF,1", kBlue, "#0000FF"},
      {"bg white,1", kWhite, "white"},
      {"bg white,1\nbg black,1", 0, "black"},
  };
  for (const Case& c : cases) {
    SceneScript s("", c.start);
    EXPECT_EQ(s.run().first, "") << c.start;
    ExpectImage(
        s.window(), [&](int, int) { return c.colour; }, c.start);
    EXPECT_EQ(s.engine().scene.backgroundName, c.name);
  }
}

// A smaller picture is centred on black; aliases and string variables name pictures too.
TEST(SceneCommands, BackgroundPictureIsCentred) {
  for (std::string start : {"bg \"small.bmp\",1", "bg pic,1", "mov $3,\"small.bmp\"\nbg $3,1"}) {
    SceneScript s("stralias pic,\"small.bmp\"", start);
    s.picture("small.bmp", PatternPicture(3, 32, 24));
    EXPECT_EQ(s.run().first, "") << start;
    ExpectImage(
        s.window(),
        [](int x, int y) {
          return x >= 16 && x < 48 && y >= 12 && y < 36 ? PatternColour(3, x - 16, y - 12) : 0u;
        },
        start);
    EXPECT_EQ(s.engine().scene.backgroundName, "small.bmp");
  }
  // A larger one shows its middle.
  SceneScript big("", "bg \"big.bmp\",1");
  big.picture("big.bmp", PatternPicture(4, 80, 60));
  EXPECT_EQ(big.run().first, "");
  ExpectImage(
      big.window(), [](int x, int y) { return PatternColour(4, x + 8, y + 6); }, "larger picture");
}

// A game reset empties the standing pictures and makes the background black;
// the same pictures load again afterwards.
TEST(SceneCommands, GameResetClearsTheScene) {
  SceneScript s("", "bg \"full.bmp\",1\nld c,\":c;a.bmp\",1");
  s.picture("full.bmp", PatternPicture(6, 64, 48));
  s.picture("a.bmp", Filled(10, 10, kRed));
  EXPECT_EQ(s.run().first, "");
  Engine& e = s.engine();
  ASSERT_EQ(std::string(e.screen.background.tag.view()), "full.bmp");
  GameReset(e);
  EXPECT_EQ(e.scene.backgroundName, "black");
  EXPECT_EQ(e.scene.standing[1].tag.size, 0);
  EXPECT_FALSE(HasPicture(e.scene.standing[1].surface));
  Compose(e, nullptr);
  ExpectSurface(
      e.screen.work, [](int, int) { return 0u; }, "after the reset");
  SetBackground(e, "full.bmp");
  Compose(e, nullptr);
  ExpectSurface(
      e.screen.work, [](int x, int y) { return PatternColour(6, x, y); }, "loaded again");
}

// A saved scene's background is rebuilt from its recorded name.
TEST(SceneCommands, BackgroundIsRebuiltFromItsName) {
  struct Case {
    std::string name;
    PixelRule expected;
  };
  const std::vector<Case> cases = {
      {"#00ff00", [](int, int) { return 0x00FF00u; }},
      {"#0000FF", [](int, int) { return kBlue; }},
      {"white", [](int, int) { return kWhite; }},
      {"black", [](int, int) { return 0u; }},
      {"small.bmp",
       [](int x, int y) {
         return x >= 16 && x < 48 && y >= 12 && y < 36 ? PatternColour(3, x - 16, y - 12) : 0u;
       }},
  };
  for (const Case& c : cases) {
    SceneScript s("", "bg #ff0000,1");
    s.picture("small.bmp", PatternPicture(3, 32, 24));
    EXPECT_EQ(s.run().first, "");
    SetBackground(s.engine(), c.name);
    EXPECT_EQ(s.engine().scene.backgroundName, c.name);
    Compose(s.engine(), nullptr);
    ExpectSurface(s.engine().screen.work, c.expected, c.name);
  }
}

// With a background window the background is made in its size and shown
// shifted to its place, black around it.
TEST(SceneCommands, BackgroundWindowPlacesTheBackground) {
  const auto inWindow = [](int x, int y) { return x >= 8 && x < 40 && y >= 4 && y < 28; };
  SceneScript colour("bgalia 8,4,32,24", "bg #0000ff,1");
  EXPECT_EQ(colour.run().first, "");
  ExpectImage(
      colour.window(), [&](int x, int y) { return inWindow(x, y) ? kBlue : 0u; }, "colour");
  SceneScript picture("bgalia 8,4,32,24", "bg \"win.bmp\",1");
  picture.picture("win.bmp", PatternPicture(5, 32, 24));
  EXPECT_EQ(picture.run().first, "");
  ExpectImage(
      picture.window(), [&](int x, int y) { return inWindow(x, y) ? PatternColour(5, x - 8, y - 4) : 0u; },
      "picture of the window's size");
}

// On 640 x 480: anchors at 160, 320 and 480, the baseline at the bottom.
// (Standing pictures load in the default transparency mode, the top-left
// colour transparent; the tests' one-colour pictures are loaded as ":c".)
TEST(SceneCommands, StandingPicturesStandOnTheBaselineAtTheirAnchors) {
  SceneScript s("", "ld l,\":c;a.bmp\",0\nld c,\":c;b.bmp\",0\nld r,\":c;a.bmp\",1", 640, 480);
  s.picture("a.bmp", Filled(100, 50, kRed));
  s.picture("b.bmp", Filled(200, 400, kBlue));
  EXPECT_EQ(s.run().first, "");
  const Scene& scene = s.engine().scene;
  EXPECT_EQ(scene.standing[0].x, 110);
  EXPECT_EQ(scene.standing[0].y, 430);
  EXPECT_EQ(scene.standing[1].x, 220);
  EXPECT_EQ(scene.standing[1].y, 80);
  EXPECT_EQ(scene.standing[2].x, 430);
  EXPECT_EQ(scene.standing[2].y, 430);
  EXPECT_EQ(std::string(scene.standing[1].tag.view()), ":c;b.bmp");
  ExpectImage(
      s.window(),
      [](int x, int y) {
        if (x >= 220 && x < 420 && y >= 80) return kBlue;
        if (y >= 430 && ((x >= 110 && x < 210) || (x >= 430 && x < 530))) return kRed;
        return 0u;
      },
      "three pictures");
}

TEST(SceneCommands, UnderlineMovesTheBaseline) {
  SceneScript s("underline 30", "ld C,\":c;a.bmp\",1");
  s.picture("a.bmp", Filled(10, 20, kRed));
  EXPECT_EQ(s.run().first, "");
  EXPECT_EQ(s.engine().scene.standing[1].x, 27);
  EXPECT_EQ(s.engine().scene.standing[1].y, 10);
}

// Loading marks the old and the new area: the picture moved by a new load
// leaves nothing behind.
TEST(SceneCommands, ReloadingMarksTheOldAndTheNewArea) {
  SceneScript s("", "bg #0000ff,1\nld c,\":c;tall.bmp\",1\nld c,\":c;wide.bmp\",0");
  s.picture("tall.bmp", Filled(10, 40, kRed));
  s.picture("wide.bmp", Filled(40, 10, kWhite));
  EXPECT_EQ(s.run().first, "");
  const DirtyRect& dirty = s.engine().screen.dirtyRect;
  EXPECT_EQ(dirty.x1, 12); // the new picture's left edge
  EXPECT_EQ(dirty.y1, 8);  // the old picture's top
  EXPECT_EQ(dirty.x2, 53); // 12 + 40 + 1
  EXPECT_EQ(dirty.y2, 47); // cut to the screen
  // Shown, the new picture leaves nothing of the old one behind.
  SceneScript shown("", "bg #0000ff,1\nld c,\":c;tall.bmp\",1\nld c,\":c;wide.bmp\",0\nprint 1");
  shown.picture("tall.bmp", Filled(10, 40, kRed));
  shown.picture("wide.bmp", Filled(40, 10, kWhite));
  EXPECT_EQ(shown.run().first, "");
  ExpectImage(
      shown.window(), [](int x, int y) { return x >= 12 && x < 52 && y >= 38 ? kWhite : kBlue; }, "shown");
}

TEST(SceneCommands, ClearRemovesStandingPictures) {
  struct Case {
    std::string clear;
    std::vector<bool> left; // left, centre, right still there
    uint32_t took;
  };
  const std::vector<Case> cases = {
      {"cl a,1", {false, false, false}, 0},
      {"cl c,1", {true, false, true}, 0},
      {"cl R,1", {true, true, false}, 0},
      {"cl x,2,1600", {true, true, true}, 1630}, // nothing cleared, the effect still runs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clear);
    SceneScript s("", "ld l,\":c;a.bmp\",0\nld c,\":c;a.bmp\",0\nld r,\":c;a.bmp\",1\n" + c.clear);
    s.picture("a.bmp", Filled(10, 10, kRed));
    EXPECT_EQ(s.run().first, "");
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s.engine().scene.standing[i].tag.size > 0, c.left[i]) << i;
      EXPECT_EQ(HasPicture(s.engine().scene.standing[i].surface), c.left[i]) << i;
    }
    ExpectScriptTime(s, c.took);
    const int32_t x[3] = {11, 27, 43};
    ExpectImage(
        s.window(),
        [&](int px, int py) {
          for (int i = 0; i < 3; ++i)
            if (c.left[i] && px >= x[i] && px < x[i] + 10 && py >= 38) return kRed;
          return 0u;
        },
        "window");
  }
}

// A background change frees the standing pictures.
TEST(SceneCommands, BackgroundChangeFreesStandingPictures) {
  SceneScript s("", "ld c,\":c;a.bmp\",1\nbg white,1");
  s.picture("a.bmp", Filled(10, 10, kRed));
  EXPECT_EQ(s.run().first, "");
  EXPECT_EQ(s.engine().scene.standing[1].tag.size, 0);
  EXPECT_FALSE(HasPicture(s.engine().scene.standing[1].surface));
  ExpectImage(
      s.window(), [](int, int) { return kWhite; }, "window");
}

TEST(SceneCommands, OpacityBlendsStandingPictures) {
  struct Case {
    std::string tal;
    int opacity;
  };
  for (const Case& c : std::vector<Case>{{"tal c,128,1", 128}, {"tal c,300,1", 255}, {"tal c,-5,1", 0}}) {
    SCOPED_TRACE(c.tal);
    SceneScript s("", "bg #0000ff,0\nld c,\":c;a.bmp\",0\n" + c.tal);
    s.picture("a.bmp", Filled(10, 10, kRed));
    EXPECT_EQ(s.run().first, "");
    EXPECT_EQ(s.engine().scene.standing[1].surface.opacity, c.opacity);
    const uint32_t blended = BlendRgb(kRed, kBlue, c.opacity);
    ExpectImage(
        s.window(), [&](int x, int y) { return x >= 27 && x < 37 && y >= 38 ? blended : kBlue; }, "window");
  }
  // Another letter reads no opacity: only the effect.
  SceneScript other("", "tal x,2,1600");
  EXPECT_EQ(other.run().first, "");
  ExpectScriptTime(other, 1630);
}

// The whole path in the engine: a game's script and an input file with a
// screenshot at a virtual time during the effect.
TEST(SceneCommands, ScreenshotDuringAnEffectOfARunningGame) {
  GameFolder game;
  game.script("*define\ngame\n*start\nbg #0000ff,1\nbg #ff0000,2,16000\nend\n");
  const std::string shot = game.path() + "during.png";
  // The effect starts shortly after the start-up waits (about 0.5 s) and takes
  // 1 s a step: at 3 s it has shown its third step.
  InProcessRun run = RunInProcess(game, "3000 screenshot " + shot + "\n");
  EXPECT_EQ(run.reason, EndReason::End);
  RgbImage image;
  ASSERT_TRUE(ReadPng(shot, image));
  ASSERT_EQ(image.width, 640);
  ExpectImage(
      image, [](int x, int) { return x % 16 < 3 ? kRed : kBlue; }, "third step");
}

} // namespace
