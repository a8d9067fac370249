// The bundled demo: its archive holds every entry kind, and each picture
// loads from it and shows in a headless run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/png_file.h"
#include "tests/support/game_fixture.h"

namespace {

struct Rgb {
  int r, g, b;
};
Rgb At(const RgbImage& image, int x, int y) {
  const uint32_t p = image.pixel(x, y);
  return {int(p >> 16), int((p >> 8) & 0xFF), int(p & 0xFF)};
}
bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

TEST(Demo, ArchiveHoldsEveryEntryKind) {
  ProgramRun list = RunBinary(ORVN_ARC_BINARY, {"list", std::string(ORVN_DEMO_DIR) + "/arc.orv"});
  ASSERT_EQ(list.exitStatus, 0) << list.err;
  for (const char* line : {"spb", "lzss", "stored"}) EXPECT_NE(list.out.find(line), std::string::npos) << line;
  for (const char* name : {"bg_sky.bmp", "chara.bmp", "sign.bmp", "star.bmp", "room.jpg"})
    EXPECT_NE(list.out.find(name), std::string::npos) << name;
}

TEST(Demo, EveryPictureLoadsFromTheArchive) {
  GameFolder scratch;
  const std::string scene = scratch.path() + "scene.png", room = scratch.path() + "room.png";
  // The start panel of the title screen is clicked as soon as the title waits; the scenes follow.
  scratch.write("input.txt",
                "wait click 400 330\n+3000 screenshot " + scene + "\n+1500 screenshot " + room + "\n");
  ProgramRun run = RunProgram({"--headless", "--input", scratch.path() + "input.txt", "--dump",
                               scratch.path() + "dump.txt", ORVN_DEMO_DIR});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");  // no box
  EXPECT_NE(scratch.read("dump.txt").find("end=end"), std::string::npos);

  RgbImage shot;
  ASSERT_TRUE(ReadPng(scene, shot));
  ASSERT_EQ(shot.width, 800);
  // The sky (an SPB entry) at the top, as the generator draws it.
  EXPECT_TRUE(Near(At(shot, 10, 10), {31, 44, 107}, 2));
  // The figure's robe (an alpha picture, LZSS) over the sky.
  const Rgb robe = At(shot, 400, 300);
  EXPECT_TRUE(robe.r > 150 && robe.g < 80 && robe.b < 90) << robe.r << "," << robe.g << "," << robe.b;
  // The star sprite (keyed by its top-left pixel) and the 8-bit sign's white plank.
  const Rgb star = At(shot, 110, 92);
  EXPECT_TRUE(star.r > 240 && star.g > 220 && star.b < 180) << star.r << "," << star.g << "," << star.b;
  EXPECT_TRUE(Near(At(shot, 600, 60), {255, 255, 255}, 0));

  // The room, a JPEG stored in the archive: a brown floor.
  ASSERT_TRUE(ReadPng(room, shot));
  const Rgb floor = At(shot, 780, 580);
  EXPECT_TRUE(Near(floor, {82, 55, 34}, 10)) << floor.r << "," << floor.g << "," << floor.b;
}

// The title screen: the start panel lights from the button sheet under the
// pointer, the quit word turns gold, a click on it ends the game before the
// story; without input the title gives way to the story after its timeout.
TEST(Demo, TitleScreenButtons) {
  GameFolder scratch;
  const std::string lit = scratch.path() + "lit.png", gold = scratch.path() + "gold.png";
  scratch.write("input.txt", "wait move 400 330\n+300 screenshot " + lit +
                                 "\n+10 move 400 462\n+300 screenshot " + gold + "\n+10 click 400 462\n");
  ProgramRun quit = RunProgram({"--headless", "--input", scratch.path() + "input.txt", "--dump",
                                scratch.path() + "dump.txt", ORVN_DEMO_DIR});
  ASSERT_EQ(quit.exitStatus, 0) << quit.err;
  EXPECT_EQ(scratch.read("dump.txt"), "%20=2\nend=end\n") << "quit from the title: the story never ran";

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

  std::remove((scratch.path() + "dump.txt").c_str());
  // Without input the story may end at its first click wait (the idle limit, status 3).
  ProgramRun waited = RunProgram({"--headless", "--dump", scratch.path() + "dump.txt", ORVN_DEMO_DIR});
  EXPECT_TRUE(waited.exitStatus == 0 || waited.exitStatus == 3) << waited.exitStatus << waited.err;
  const std::string dump = scratch.read("dump.txt");
  EXPECT_NE(dump.find("%20=-2\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("$1="), std::string::npos) << "the story ran after the timeout: " << dump;
}

}  // namespace
