// The lookback in the orvn program: a game whose right click shows the
// lookback, played headless with a right click, the wheel and screenshots.
#include <gtest/gtest.h>

#include <string>

#include "graphics/bmp.h"
#include "platform/png_file.h"
#include "tests/support/game_fixture.h"

namespace {

const char kGame[] = "*define\n"
                     "rlookback\n"
                     "game\n"
                     "*start\n"
                     "bg #4080c0,1\n"
                     "setwindow 16,16,20,10,24,24,0,4,0,1,1,#999999,0,0,639,479\n"
                     "一枚目のページです。\\\n"
                     "二枚目のページ、@二行目です。\\\n"
                     "三枚目。@\n"
                     "end\n";

constexpr uint32_t kUpOff = 0x20C020, kUpOn = 0xC02020, kDownOn = 0x2020C0, kDownOff = 0xC020C0;
constexpr uint32_t kLookbackYellow = 0xFFFF40;

// A 16 x 16 button of one colour; its black top-left pixel is the transparent one.
void WriteButton(GameFolder& game, const char* name, uint32_t colour) {
  Surface s;
  CreateSurface(s, 16, 16);
  FillSurface(s, colour);
  SetPixel(s, 0, 0, 0x000000);
  ASSERT_TRUE(SaveBmpFile(s.bitmap, game.path() + name));
}

// How often a colour occurs in the text area left of the buttons.
int CountInText(const RgbImage& image, uint32_t colour) {
  int n = 0;
  for (int y = 16; y < 300; ++y)
    for (int x = 16; x < 600; ++x)
      n += image.pixel(x, y) == colour;
  return n;
}

struct Played {
  ProgramRun run;
  RgbImage older, oldest, after;
};

Played Play(bool withButtons) {
  GameFolder game, out;
  game.script(kGame);
  if (withButtons) {
    WriteButton(game, "uoncur.bmp", kUpOn);
    WriteButton(game, "uoffcur.bmp", kUpOff);
    WriteButton(game, "doncur.bmp", kDownOn);
    WriteButton(game, "doffcur.bmp", kDownOff);
  }
  // Three waits before the third page: the second page has a click wait of its own.
  out.write("input.txt", "wait click 320 240\nwait click 320 240\nwait click 320 240\n"
                         "wait rclick 320 240\n" // the lookback, at the third page's click wait
                         "wait screenshot " +
                             out.path() + "older.png\n+5 wheel 120\nwait screenshot " + out.path() +
                             "oldest.png\n+5 wheel -120\n+5 wheel -120\n" // back to page 1, then out
                             "+5 screenshot " +
                             out.path() + "after.png\n+5 click 320 240\n");
  Played p;
  p.run =
      RunProgram({"--headless", "--idle-limit", "5000", "--input", out.path() + "input.txt", game.path()});
  EXPECT_TRUE(ReadPng(out.path() + "older.png", p.older));
  EXPECT_TRUE(ReadPng(out.path() + "oldest.png", p.oldest));
  EXPECT_TRUE(ReadPng(out.path() + "after.png", p.after));
  return p;
}

TEST(LookbackProgram, EarlierPagesInTheLookbackColourWithTheDefaultButtons) {
  const Played p = Play(true);
  EXPECT_EQ(p.run.exitStatus, 0) << p.run.err;
  EXPECT_EQ(p.run.err.find("box:"), std::string::npos) << p.run.err;
  // The second page, then the first: yellow text, none of the white of the page shown before.
  for (const RgbImage* page : {&p.older, &p.oldest}) {
    EXPECT_GT(CountInText(*page, kLookbackYellow), 20);
    EXPECT_EQ(CountInText(*page, 0xFFFFFF), 0);
  }
  EXPECT_NE(p.older.rgb, p.oldest.rgb);
  // The second page has an older one (the up button) and is page 1 (no down
  // button); the first page is the oldest and has only the down button. The
  // pointer stayed in the middle, so neither is highlighted.
  const uint32_t dimmed = p.after.pixel(630, 200);
  EXPECT_EQ(p.older.pixel(630, 8), kUpOff);
  EXPECT_EQ(p.older.pixel(630, 470), dimmed);
  EXPECT_EQ(p.oldest.pixel(630, 8), dimmed);
  EXPECT_EQ(p.oldest.pixel(630, 470), kDownOff);
  EXPECT_EQ(p.older.pixel(623, 0), dimmed); // the transparent corner
  // Left: the current page in white again, no lookback text, no buttons.
  EXPECT_GT(CountInText(p.after, 0xFFFFFF), 20);
  EXPECT_EQ(CountInText(p.after, kLookbackYellow), 0);
  EXPECT_EQ(p.after.pixel(630, 8), dimmed);
}

TEST(LookbackProgram, WithoutTheDefaultButtonFilesTheLookbackQuietlyHasNoButtons) {
  const Played p = Play(false);
  EXPECT_EQ(p.run.exitStatus, 0) << p.run.err;
  EXPECT_EQ(p.run.err.find("box:"), std::string::npos) << p.run.err;
  EXPECT_GT(CountInText(p.older, kLookbackYellow), 20);
  const uint32_t dimmed = p.after.pixel(630, 200);
  for (int y : {0, 1, 8, 470, 478, 479})
    for (int x : {622, 623, 630, 638, 639}) {
      EXPECT_EQ(p.older.pixel(x, y), dimmed) << x << "," << y;
      EXPECT_EQ(p.oldest.pixel(x, y), dimmed) << x << "," << y;
    }
}

} // namespace
