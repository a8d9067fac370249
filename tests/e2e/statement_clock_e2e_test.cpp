// What script statements cost on the headless clock, seen from outside the
// orvn program: a busy script's timed screenshots show how far it got.
#include <gtest/gtest.h>

#include <string>

#include "platform/png_file.h"
#include "tests/support/game_fixture.h"

namespace {

// A shot's colour when the whole picture has one colour, else -1.
long PlainColour(const std::string& path) {
  RgbImage image;
  if (!ReadPng(path, image) || image.width == 0) return -1;
  const uint32_t first = image.pixel(0, 0);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.pixel(x, y) != first) return -1;
  return first;
}

// The game starts its script 505 ms into the run (the start-up wait and the
// reset's 5 ms). A round of each loop is four statements (the add, its line
// end, the if, its line end: the jump lands after the label's line), so the
// first loop is 1000 statements. The screen turns white when it ends; the
// second loop (4000 statements) keeps the clock going past the shots.
TEST(StatementClock, AThousandStatementsTakeAboutTenMilliseconds) {
  GameFolder game, out;
  game.script("*define\ngame\n*start\n"
              "mov %0,0\n*first\nadd %0,1\nif %0<250 goto *first\n"
              "bg white,1\n"
              "mov %0,0\n*second\nadd %0,1\nif %0<1000 goto *second\n"
              "end\n");
  constexpr int kFrom = 505, kTo = 535;
  std::string input;
  for (int t = kFrom; t <= kTo; ++t)
    input += std::to_string(t) + " screenshot " + out.path() + std::to_string(t) + ".png\n";
  out.write("input.txt", input);
  ProgramRun run = RunProgram(
      {"--headless", "--input", out.path() + "input.txt", "--dump", out.path() + "dump.txt", game.path()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(out.read("dump.txt"), "%0=1000\nend=end\n");

  // Every shot was taken (the script was still running), black until the first loop ended, then white.
  int firstWhite = -1;
  for (int t = kFrom; t <= kTo; ++t) {
    const long colour = PlainColour(out.path() + std::to_string(t) + ".png");
    ASSERT_TRUE(colour == 0 || colour == 0xFFFFFF) << "shot at " << t << " ms: " << colour;
    EXPECT_TRUE(firstWhite < 0 || colour == 0xFFFFFF) << "black again at " << t << " ms";
    if (colour == 0xFFFFFF && firstWhite < 0) firstWhite = t;
  }
  // 1000 statements of 10 microseconds: the screen turns white at about 515 ms
  // (a statement costing 1 ms would keep it black until 1505 ms).
  EXPECT_GE(firstWhite, 513);
  EXPECT_LE(firstWhite, 517);
}

// The script's own timer sees the same: after 1000 statements `gettimer`
// gives about 10 ms, and a `wait` adds exactly what it asks for.
TEST(StatementClock, TheScriptTimerCountsTenMicrosecondsAStatement) {
  GameFolder game, out;
  game.script("*define\ngame\n*start\n"
              "resettimer\n"
              "mov %0,0\n*first\nadd %0,1\nif %0<250 goto *first\n"
              "gettimer %1\n"
              "wait 300\n"
              "gettimer %2\n"
              "end\n");
  ProgramRun run = RunProgram({"--headless", "--dump", out.path() + "dump.txt", game.path()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string dump = out.read("dump.txt");
  const auto value = [&](const std::string& name) {
    const size_t at = dump.find(name + "=");
    return at == std::string::npos ? -1L : std::stol(dump.substr(at + name.size() + 1));
  };
  // 1000 statements and a handful more: 10 ms and a fraction, never a second.
  EXPECT_GE(value("%1"), 9) << dump;
  EXPECT_LE(value("%1"), 12) << dump;
  EXPECT_GE(value("%2") - value("%1"), 300) << dump;
  EXPECT_LE(value("%2") - value("%1"), 301) << dump;
}

}  // namespace
