// The bundled demo: its archive holds every entry kind, and each picture
// loads from it and shows in a headless run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/png_file.h"
#include "tests/sound/wav_bytes.h"
#include "tests/support/game_fixture.h"

namespace {

// A copy of the built demo in the scratch folder: runs in parallel do not
// share one game folder (a headless run locks its folder), and the files the
// demo writes (gloval.sav, kidoku.dat, envdata, saves) stay the test's own.
std::string DemoCopy(const GameFolder& scratch) {
  const std::string copy = scratch.path() + "demo/";
  std::filesystem::create_directories(copy);
  for (const char* name : {"0.txt", "arc.orv"})
    std::filesystem::copy_file(std::string(ORVN_DEMO_DIR) + "/" + name, copy + name,
                               std::filesystem::copy_options::overwrite_existing);
  return copy;
}

struct Rgb {
  int r, g, b;
};
Rgb At(const RgbImage& image, int x, int y) {
  const uint32_t p = image.pixel(x, y);
  return {int(p >> 16), int((p >> 8) & 0xFF), int(p & 0xFF)};
}
bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

TEST(Demo, ArchiveHoldsEveryEntryKind) {
  ProgramRun list = RunBinary(ORVN_ARC_BINARY, {"list", std::string(ORVN_DEMO_DIR) + "/arc.orv"});
  ASSERT_EQ(list.exitStatus, 0) << list.err;
  for (const char* line : {"spb", "lzss", "stored"})
    EXPECT_NE(list.out.find(line), std::string::npos) << line;
  for (const char* name : {"bg_sky.bmp", "chara.bmp", "sign.bmp", "star.bmp", "room.jpg"})
    EXPECT_NE(list.out.find(name), std::string::npos) << name;
}

// Whether some pixel of the w x h rectangle at (x, y) passes the test.
template <typename F> bool AnyPixel(const RgbImage& image, int x, int y, int w, int h, F test) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (test(At(image, i, j))) return true;
  return false;
}
bool White(Rgb p) { return p.r > 220 && p.g > 220 && p.b > 220; }

// The demo's own scripted input clicks through the story; its screenshots
// show each scene's pictures under the text of its page and the click cursor.
TEST(Demo, ItsInputPlaysTheStoryThrough) {
  GameFolder scratch;
  std::string input = scratch.read(std::string(ORVN_SOURCE_DIR) + "/demo/headless-input.txt");
  ASSERT_FALSE(input.empty());
  for (size_t at = input.find("out/"); at != std::string::npos; at = input.find("out/", at))
    input.replace(at, 4, scratch.path());
  scratch.write("input.txt", input);
  ProgramRun run =
      RunProgram({"--headless", "--input", scratch.path() + "input.txt", "--dump",
                  scratch.path() + "dump.txt", "--audio-out", scratch.path() + "mix.wav", DemoCopy(scratch)});
  ASSERT_EQ(run.exitStatus, 0) << run.err; // not the idle limit: every wait got its click
  EXPECT_EQ(run.err, "");                  // no box
  EXPECT_NE(scratch.read("dump.txt").find("end=end"), std::string::npos);
  EXPECT_NE(scratch.read("dump.txt").find("%20=2\n"), std::string::npos); // the branch of the second item
  EXPECT_NE(scratch.read("dump.txt").find("$5=\"ユウ\"\n"),
            std::string::npos); // the name typed in its dialog

  // Sound all through the story: the video's tone, then the music with the
  // wind and the voices; each second after the video's first is heard.
  const std::vector<int16_t> mix = CaptureSamples(scratch.read("mix.wav"));
  const size_t second = 44100 * 2;
  ASSERT_GT(mix.size(), 10 * second);
  for (size_t at = 3 * second; at + second <= mix.size(); at += second) {
    const auto loudest = std::max_element(mix.begin() + long(at), mix.begin() + long(at + second),
                                          [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
    EXPECT_GT(std::abs(*loudest), 500) << "silence in second " << at / second;
  }

  // The first page over the sky: its text, and the click cursor after it (26 characters of 24 pixels).
  RgbImage shot;
  ASSERT_TRUE(ReadPng(scratch.path() + "demo-1-sky.png", shot));
  ASSERT_EQ(shot.width, 800);
  EXPECT_TRUE(Near(At(shot, 10, 10), {31, 44, 107}, 2));
  EXPECT_TRUE(AnyPixel(shot, 40, 424, 24, 24, White));
  EXPECT_TRUE(AnyPixel(shot, 40 + 26 * 24, 424, 24, 24, White)) << "the click cursor";
  EXPECT_FALSE(AnyPixel(shot, 40, 452, 24, 24, White)) << "the second line comes after the click";

  // The pictures' edges are clean: no pixel of any scene carries the key
  // colour (magenta) of the keyed pictures, blended or not.
  for (const char* name : {"demo-0-title.png", "demo-3-figure.png", "demo-4-sign.png", "demo-7-room.png"}) {
    ASSERT_TRUE(ReadPng(scratch.path() + name, shot)) << name;
    EXPECT_FALSE(AnyPixel(shot, 0, 0, shot.width, shot.height,
                          [](Rgb p) { return p.r > 100 && p.b > 100 && p.g + 60 < std::min(p.r, p.b); }))
        << name << ": a magenta fringe";
  }

  ASSERT_TRUE(ReadPng(scratch.path() + "demo-4-sign.png", shot));
  // The figure's robe (an alpha picture, LZSS) over the sky.
  const Rgb robe = At(shot, 400, 300);
  EXPECT_TRUE(robe.r > 150 && robe.g < 80 && robe.b < 90) << robe.r << "," << robe.g << "," << robe.b;
  // The star sprite (keyed by its top-left pixel) and the 8-bit sign's white plank.
  const Rgb star = At(shot, 110, 92);
  EXPECT_TRUE(star.r > 240 && star.g > 220 && star.b < 180) << star.r << "," << star.g << "," << star.b;
  EXPECT_TRUE(Near(At(shot, 600, 60), {255, 255, 255}, 0));

  // The link on the second row is drawn in the link colour (yellow).
  ASSERT_TRUE(ReadPng(scratch.path() + "demo-5-link.png", shot));
  EXPECT_TRUE(AnyPixel(shot, 40 + 3 * 24, 452, 5 * 24, 24,
                       [](Rgb p) { return p.r > 220 && p.g > 220 && p.b < 120; }));

  // The room, a JPEG stored in the archive: a brown floor. The first row
  // ends a cell early, its last character moved down with the full stop.
  // The right-click menu: six items in near-white, the one under the pointer
  // in gold; the window erased; the lookback's page in pale yellow in the
  // text window.
  ASSERT_TRUE(ReadPng(scratch.path() + "demo-3a-menu.png", shot));
  EXPECT_TRUE(AnyPixel(shot, 296, 300, 200, 26, [](Rgb p) {
    return Near(p, {0xFF, 0xE0, 0x60}, 4);
  })) << "the highlighted item";
  EXPECT_TRUE(AnyPixel(shot, 296, 216, 80, 26, [](Rgb p) {
    return Near(p, {0xF0, 0xF0, 0xF0}, 4);
  })) << "an item in the normal colour";
  EXPECT_FALSE(AnyPixel(shot, 40, 424, 26 * 24, 5 * 24, White))
      << "the page's text is not shown under the menu";
  ASSERT_TRUE(ReadPng(scratch.path() + "demo-3b-erased.png", shot));
  EXPECT_FALSE(AnyPixel(shot, 40, 424, 26 * 24, 2 * 24, White)) << "the window is away";
  ASSERT_TRUE(ReadPng(scratch.path() + "demo-4a-lookback.png", shot));
  const auto paleYellow = [](Rgb p) { return p.r > 240 && p.g > 240 && p.b > 100 && p.b < 160; };
  EXPECT_TRUE(AnyPixel(shot, 40, 424, 26 * 24, 2 * 24, paleYellow))
      << "the page before, in the lookback colour";
  EXPECT_TRUE(std::filesystem::exists(scratch.path() + "demo/save1.dat")) << "saved through the menu";
  // The slot list over the dimmed room: the empty slots in pale blue, far
  // brighter than the scene under them (once dim blue that hardly read).
  ASSERT_TRUE(ReadPng(scratch.path() + "demo-7a-slots.png", shot));
  EXPECT_TRUE(AnyPixel(shot, 180, 244, 440, 24, [](Rgb p) {
    return Near(p, {0xA8, 0xC4, 0xEC}, 4);
  })) << "an empty slot in the no-data colour";
  const Rgb wall = At(shot, 100, 300);
  EXPECT_LT(wall.r + wall.g + wall.b, (0xA8 + 0xC4 + 0xEC) / 2) << "the scene under the list is dimmed";

  ASSERT_TRUE(ReadPng(scratch.path() + "demo-7-room.png", shot));
  const Rgb floor = At(shot, 790, 590);
  EXPECT_TRUE(Near(floor, {82, 55, 34}, 10)) << floor.r << "," << floor.g << "," << floor.b;
  EXPECT_TRUE(AnyPixel(shot, 40 + 26 * 24, 424, 24, 24, White));
  EXPECT_FALSE(AnyPixel(shot, 40 + 27 * 24, 424, 24, 24, White));
  EXPECT_TRUE(AnyPixel(shot, 40 + 24, 452, 24, 24, White)) << "the full stop";
}

// The title screen: the start panel lights from the button sheet under the
// pointer, the quit word turns gold, a click on it ends the game before the
// story; without input the title waits for the player (a minute and more).
TEST(Demo, TitleScreenButtons) {
  GameFolder scratch;
  const std::string lit = scratch.path() + "lit.png", gold = scratch.path() + "gold.png";
  scratch.write("input.txt", "wait move 400 330\n+300 screenshot " + lit +
                                 "\n+10 move 400 462\n+300 screenshot " + gold + "\n+10 click 400 462\n");
  ProgramRun quit = RunProgram({"--headless", "--input", scratch.path() + "input.txt", "--dump",
                                scratch.path() + "dump.txt", DemoCopy(scratch)});
  ASSERT_EQ(quit.exitStatus, 0) << quit.err;
  EXPECT_EQ(scratch.read("dump.txt"), "%30=2\n%200=1\nend=end\n")
      << "quit from the title: the story never ran";

  auto goldPixels = [](const RgbImage& image) {
    int count = 0;
    for (int y = 440; y < 490; ++y)
      for (int x = 340; x < 460; ++x)
        count += image.pixel(x, y) == 0xFFD080;
    return count;
  };
  RgbImage shot;
  ASSERT_TRUE(ReadPng(lit, shot));
  EXPECT_EQ(shot.pixel(321, 301), 0xFFD080u) << "the lit panel's frame";
  EXPECT_EQ(goldPixels(shot), 0);
  ASSERT_TRUE(ReadPng(gold, shot));
  EXPECT_EQ(shot.pixel(321, 301), 0x8890B0u) << "the panel at rest";
  EXPECT_GT(goldPixels(shot), 20) << "the quit word in its highlight cell";

  // Without input the title is still there when the idle limit ends the run.
  GameFolder idle;
  ProgramRun waited =
      RunProgram({"--headless", "--idle-limit", "90000", "--dump", idle.path() + "dump.txt", DemoCopy(idle)});
  EXPECT_EQ(waited.exitStatus, 3) << waited.err;
  EXPECT_EQ(idle.read("dump.txt"), "%200=1\nend=idle\n") << "the title did not wait: the story ran";
}

// Without the clicks the demo waits for the player (its title, then its first page) until the idle limit.
TEST(Demo, WithoutClicksItWaitsForThePlayer) {
  GameFolder scratch;
  ProgramRun run = RunProgram(
      {"--headless", "--idle-limit", "2000", "--dump", scratch.path() + "dump.txt", DemoCopy(scratch)});
  EXPECT_EQ(run.exitStatus, 3) << run.err;
  EXPECT_NE(scratch.read("dump.txt").find("end=idle"), std::string::npos);
}

} // namespace
