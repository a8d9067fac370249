// A game written the way games are, with its own window, pages, row breaks,
// click and page waits, played by the orvn program with scripted clicks.
#include <gtest/gtest.h>

#include <string>

#include "graphics/bmp.h"
#include "platform/png_file.h"
#include "tests/support/game_fixture.h"

namespace {

const char kGame[] = "*define\n"
                     "caption \"猫の話\"\n"
                     "game\n"
                     "*start\n"
                     "setwindow 16,16,20,10,24,24,0,4,10,1,1,#000000,0,0,639,479\n"
                     "吾輩は猫である。@名前はまだ無い。\\\n"
                     "どこで生れたかとんと見当がつかぬ。@\n"
                     "br\n"
                     "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\\\n"
                     "mov %2,1\n"
                     "最後のページ。@\n"
                     "mov %3,1\n"
                     "end\n";

constexpr int kWaits = 5;

bool WhiteIn(const RgbImage& image, int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if ((image.pixel(i, j) & 0xE0E0E0) == 0xE0E0E0) return true;
  return false;
}

struct Played {
  ProgramRun run;
  std::string dump;
  RgbImage end;
};

Played Play(int clicks) {
  GameFolder game, out;
  game.script(kGame);
  // The click cursor: three white 8 x 8 cells, keyed by the black top-left pixel.
  Surface cursor;
  CreateSurface(cursor, 24, 8);
  FillSurface(cursor, 0xFFFFFF);
  SetPixel(cursor, 0, 0, 0x000000);
  EXPECT_TRUE(SaveBmpFile(cursor.bitmap, game.path() + "cursor0.bmp"));
  std::string input;
  for (int i = 0; i < clicks; ++i)
    input += "wait click 320 240\n";
  out.write("input.txt", input);
  Played p;
  p.run = RunProgram({"--headless", "--idle-limit", "5000", "--input", out.path() + "input.txt", "--dump",
                      out.path() + "dump.txt", "--screenshot", out.path() + "end.png", game.path()});
  p.dump = out.read("dump.txt");
  EXPECT_TRUE(ReadPng(out.path() + "end.png", p.end));
  return p;
}

TEST(TextDisplayGame, ScriptedClicksPlayItToTheEnd) {
  const Played p = Play(kWaits);
  ASSERT_EQ(p.run.exitStatus, 0) << p.run.err;
  EXPECT_EQ(p.run.err, "");
  EXPECT_EQ(p.dump, "%2=1\n%3=1\nend=end\n");
  // The last page: its one line on the first row of a cleared window.
  ASSERT_EQ(p.end.width, 640);
  EXPECT_TRUE(WhiteIn(p.end, 16, 16, 7 * 24, 24));
  EXPECT_FALSE(WhiteIn(p.end, 16 + 7 * 24, 16, 13 * 24, 24)) << "the cursor is gone after its wait";
  EXPECT_FALSE(WhiteIn(p.end, 16, 16 + 28, 20 * 24, 4 * 28)) << "the earlier pages were cleared";
}

TEST(TextDisplayGame, OneClickShortItWaitsAtTheLastPage) {
  const Played p = Play(kWaits - 1);
  EXPECT_EQ(p.run.exitStatus, 3) << p.run.err;
  EXPECT_EQ(p.dump, "%2=1\nend=idle\n");
  // It stopped at the click wait of the last page: the cursor shows after its line.
  EXPECT_TRUE(WhiteIn(p.end, 16, 16, 7 * 24, 24));
  EXPECT_TRUE(WhiteIn(p.end, 16 + 7 * 24, 16, 8, 8));
}

} // namespace
