// A page of full-width Shift-JIS text (kinsoku breaks, a colour change, two
// one-byte characters to a cell, a space between full-width characters) is
// drawn pixel for pixel as the engine drew it before half-width text had
// cells of its own: the fixture's picture was taken with that engine.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/png_file.h"
#include "tests/support/game_fixture.h"

namespace {

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(ORVN_SOURCE_DIR) + "/tests/fixtures/full_width_page/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(FullWidthPage, SamePixelsAsBeforeHalfWidthText) {
  GameFolder game;
  game.write("0.txt", ReadFixture("0.txt"));
  game.write("input.txt",
             "wait click 1 1\nwait click 1 1\nwait screenshot " + game.path() + "shot.png\n+10 click 1 1\n");
  const ProgramRun run = RunProgram({"--headless", "--input", game.path() + "input.txt", game.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  RgbImage shown, expected;
  ASSERT_TRUE(ReadPng(game.path() + "shot.png", shown));
  ASSERT_TRUE(ReadPng(std::string(ORVN_SOURCE_DIR) + "/tests/fixtures/full_width_page/expected.png", expected));
  ASSERT_EQ(shown.width, expected.width);
  ASSERT_EQ(shown.height, expected.height);
  int differing = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) differing += shown.pixel(x, y) != expected.pixel(x, y);
  EXPECT_EQ(differing, 0);
}

}  // namespace
