// lsp and lsph on pictures in a game folder, in whole in-process runs: what a
// load leaves in the slot, loading the same tag again, picture errors, and
// screenshots of an animated sprite taken while spwait waits.
#include <gtest/gtest.h>

#include "../support/archive_fixture.h"
#include "../support/game_fixture.h"
#include "core/main_loop.h"
#include "platform/png_file.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Three 8 x 8 cells side by side: red, green, blue.
std::string WalkBmp() {
  // The callback gets the pixel's column, and its row goes unused. Columns 0 to 7 are red, 8 to 15
  // green and 16 to 23 blue, so a tag with ":c/3" makes red cell 0, green cell 1 and blue cell 2.
  return MakeBmp24(24, 8, [](int x, int) { return x < 8 ? kRed : x < 16 ? kGreen : kBlue; });
}

// Streamed into the checks on the end reason, so that a run stopped by an error box prints that
// box's second string. The empty test comes first because boxes()[0] on a run without boxes would
// read past the end.
std::string Failure(const InProcessRun& run) { return run.boxes().empty() ? "" : run.boxes()[0].second; }

TEST(SpriteLoad, LspAndLsphFillTheSlot) {
  GameFolder game;
  game.write("walk.bmp", WalkBmp());
  game.write("dot.bmp", MakeBmp24(4, 2, [](int, int) { return kWhite; }));
  // Slot 3 gets a tag with cells and no opacity argument, slot 4 goes through lsph with a plain
  // file name, and slot 5 uses ":a" with a negative opacity.
  game.script("*define\ngame\n*start\n"
              "lsp 3, \":c/3,100,0;walk.bmp\", 10, 20\n"
              "lsph 4, \"dot.bmp\", -5, 7, 300\n"
              "lsp 5, \":a;dot.bmp\", 0, 0, -20\n"
              "end\n");
  InProcessRun run = RunInProcess(game);
  // ASSERT and not EXPECT: if the script stopped early, the slots below would hold nothing worth
  // comparing.
  ASSERT_EQ(run.reason, EndReason::End) << Failure(run);
  const Scene& scene = run.engine->scene;

  const SpriteSlot& walk = scene.sprites[3];
  // The slot keeps the whole tag, prefix included, not just the file name.
  EXPECT_EQ(walk.tag.view(), ":c/3,100,0;walk.bmp");
  EXPECT_EQ(walk.visible, 1);
  EXPECT_EQ(walk.x, 10);
  EXPECT_EQ(walk.y, 20);
  // The numbers in ":c/3,100,0" arrive as 3 cells and a step interval of 100.
  EXPECT_EQ(walk.surface.cellCount, 3);
  EXPECT_EQ(walk.surface.stepInterval, 100);
  EXPECT_EQ(walk.surface.mode, kModeCopy);
  // No fifth argument was given, and -1 stands for that.
  EXPECT_EQ(walk.surface.opacity, -1);
  // The bitmap is 24 wide, and one of its 3 cells is 24 / 3 = 8.
  EXPECT_EQ(DisplayWidth(walk.surface), 8);

  const SpriteSlot& dot = scene.sprites[4];
  // lsph loads the picture just as lsp does but leaves the sprite hidden.
  EXPECT_EQ(dot.visible, 0);
  EXPECT_EQ(dot.x, -5);
  EXPECT_EQ(dot.surface.opacity, 300);      // stored as given
  EXPECT_EQ(dot.surface.mode, kModeLeftUp); // the default transparency mode
  EXPECT_EQ(scene.sprites[5].surface.opacity, -20);
  EXPECT_EQ(scene.sprites[5].surface.mode, kModeAlpha);
}

TEST(SpriteLoad, TheSameTagKeepsThePictureAndOpacityAndRestartsAtCellZero) {
  GameFolder game;
  game.write("walk.bmp", WalkBmp());
  game.write("dot.bmp", MakeBmp24(4, 2, [](int, int) { return kWhite; }));
  // Sprite 1 is loaded with opacity 128, moved to cell 2 and then loaded again under the same tag
  // without an opacity. Sprite 2 gets opacity 99 and then a different tag, also without an
  // opacity.
  game.script("*define\ngame\n*start\n"
              "lsp 1, \":c/3,100,0;walk.bmp\", 0, 0, 128\n"
              "cell 1, 2\n"
              "lsp 1, \":c/3,100,0;walk.bmp\", 6, 7\n"
              "mov %0, 1\n"
              "lsp 2, \":c/3,100,0;walk.bmp\", 0, 0, 99\n"
              "lsp 2, \"dot.bmp\", 0, 0\n" // another tag: a fresh load
              "end\n");
  InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End) << Failure(run);
  const SpriteSlot& same = run.engine->scene.sprites[1];
  // A fresh load would have left -1 here, so 128 shows that the second lsp kept what the slot had.
  // The position still comes from the second statement.
  EXPECT_EQ(same.surface.opacity, 128);
  EXPECT_EQ(same.surface.cell, 0);
  EXPECT_EQ(same.x, 6);
  EXPECT_EQ(same.y, 7);
  const SpriteSlot& other = run.engine->scene.sprites[2];
  // The 99 of the earlier picture must not carry over to a picture with another tag.
  EXPECT_EQ(other.surface.opacity, -1);
  EXPECT_EQ(other.surface.cellCount, 1);
  EXPECT_EQ(other.surface.bitmap.width, 4);
}

TEST(SpriteLoad, CspThenLspLoadsAgain) {
  GameFolder game;
  game.write("walk.bmp", WalkBmp());
  // Without the csp, the second lsp would find the same tag in the slot and keep opacity 50.
  // Getting -1 below shows that csp made the slot forget its tag.
  game.script("*define\ngame\n*start\n"
              "lsp 1, \":c/3,100,0;walk.bmp\", 0, 0, 50\n"
              "csp 1\n"
              "lsp 1, \":c/3,100,0;walk.bmp\", 0, 0\n"
              "end\n");
  InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End) << Failure(run);
  EXPECT_EQ(run.engine->scene.sprites[1].surface.opacity, -1);
  EXPECT_TRUE(HasPicture(run.engine->scene.sprites[1].surface));
}

TEST(SpriteLoad, NumbersOutsideTheTableLoadNothing) {
  GameFolder game;
  // The folder has no missing.bmp, so the number has to be checked before the file is opened. The
  // other order would end the run with a load error.
  game.script("*define\ngame\n*start\n"
              "lsp 256, \"missing.bmp\", 0, 0\n"
              "lsph -1, \"missing.bmp\", 0, 0, 10\n"
              "end\n");
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End) << Failure(run);
}

TEST(SpriteLoad, PictureErrorsEndTheRun) {
  struct Case {
    const char* statement;
    const char* caption;
    const char* message;
  };
  // In the last case walk.bmp exists, so the error can only come from the tag, which lacks the two
  // numbers that follow ":c/3" in the working tags.
  const Case cases[] = {
      {"lsp 0, \"missing.bmp\", 0, 0", "ロードエラー", "ファイルmissing.bmpを開けません。"},
      {"lsph 0, \"missing.bmp\", 0, 0", "ロードエラー", "ファイルmissing.bmpを開けません。"},
      {"lsp 0, \":c/3;walk.bmp\", 0, 0", "タグエラー", "タグの指定がおかしいです。"},
  };
  // An error ends the run, so each statement needs a folder and a run of its own.
  for (const Case& c : cases) {
    GameFolder game;
    game.write("walk.bmp", WalkBmp());
    game.script(std::string("*define\ngame\n*start\n") + c.statement + "\nend\n");
    InProcessRun run = RunInProcess(game);
    const HeadlessPlatform::BoxRecord box = ErrorBox(run);
    EXPECT_EQ(Utf8(box.caption), c.caption) << c.statement;
    EXPECT_EQ(Utf8(ErrorText(box.text)), c.message) << c.statement;
  }
}

TEST(SpriteLoad, NoLoadErrorLeavesADefinedSpriteWithoutPicture) {
  GameFolder game;
  game.script("*define\nnoloaderror\ngame\n*start\n"
              "lsp 0, \"missing.bmp\", 0, 0\n"
              "vsp 0, 0\n" // defined: no error
              "end\n");
  InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End) << Failure(run);
  // The tag stays although the load failed. A slot with a tag may therefore have no picture, and
  // code that draws must ask HasPicture.
  EXPECT_GT(run.engine->scene.sprites[0].tag.size, 0);
  EXPECT_FALSE(HasPicture(run.engine->scene.sprites[0].surface));
}

// The window's picture while spwait waits: lsp shows nothing by itself; the
// animation's first step shows everything pending, then each further step.
TEST(SpriteLoad, ScreenshotsOfAnAnimationWhileSpwaitWaits) {
  GameFolder game;
  game.write("walk.bmp", WalkBmp());
  game.write("dot.bmp", MakeBmp24(4, 4, [](int, int) { return kWhite; }));
  game.script("*define\ngame\n*start\n"
              "lsp 1, \":c;dot.bmp\", 100, 100\n"
              "lsp 0, \":c/3,1000,0;walk.bmp\", 10, 10\n"
              "spwait 0\n"
              "end\n");
  const std::string a = game.path() + "a.png", b = game.path() + "b.png", c = game.path() + "c.png";
  // The script starts about half a second in; the steps come about 1 s and 2 s after it.
  InProcessRun run =
      RunInProcess(game, "1000 screenshot " + a + "\n2000 screenshot " + b + "\n3000 screenshot " + c + "\n");
  ASSERT_EQ(run.reason, EndReason::End) << Failure(run);
  EXPECT_GE(run.platform->now(), 3000u); // spwait waited for the run and its hold

  struct Expected {
    std::string file;
    uint32_t walk;
    uint32_t dot;
  };
  // With a start near 500 ms the steps fall near 1500 and 2500 ms. The shot at 1000 is still
  // black, the one at 2000 shows cell 1 (green) and the one at 3000 cell 2 (blue). Red is never
  // seen, because the first step already leaves cell 0.
  for (const Expected& e : {Expected{a, 0, 0}, Expected{b, kGreen, kWhite}, Expected{c, kBlue, kWhite}}) {
    RgbImage image;
    ASSERT_TRUE(ReadPng(e.file, image)) << e.file;
    ASSERT_EQ(image.width, 640);
    // The cell covers columns and rows 10 to 17, so these two points are its opposite corners.
    // Column 18 would be coloured if more than one cell of the bitmap were drawn.
    EXPECT_EQ(image.pixel(10, 10), e.walk) << e.file;
    EXPECT_EQ(image.pixel(17, 17), e.walk) << e.file;
    EXPECT_EQ(image.pixel(18, 10), 0u) << e.file;
    // The dot covers 100 to 103 and does not animate. It appears in the second shot because the
    // first step of sprite 0 brings it along.
    EXPECT_EQ(image.pixel(101, 101), e.dot) << e.file;
  }
}

} // namespace
