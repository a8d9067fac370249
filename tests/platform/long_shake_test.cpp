// Long shakes in headless runs of the orvn program, which leave out the
// frames nobody can see: what screenshots, clicks, traps and the script see
// must be what a run drawing every frame sees, and a shake of 24 days must
// not draw its 21 million rounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/engine.h"
#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of a number variable in a dump file ("%N=V" lines; a variable
// left out is 0).
std::string DumpedNumber(const std::string& dump, int n) {
  const std::string key = "%" + std::to_string(n) + "=";
  const std::string text = "\n" + dump;
  const size_t at = text.find("\n" + key);
  if (at == std::string::npos) return "0";
  const size_t start = at + 1 + key.size();
  return text.substr(start, text.find('\n', start) - start);
}

// A red bar at the left edge: a shaken frame moves it.
constexpr const char* kBar = "bar 0,1,0,0,8,480,1,#ff0000\nrepaint\n";

// The program (which leaves unseen frames out) and a run in this process
// (which draws every frame) see the same screenshots and the same variables.
TEST(LongShake, WhatScreenshotsClicksAndTrapsSeeIsTheSameAsWithEveryFrameDrawn) {
  struct Case {
    const char* what;
    std::string script;
    std::string input; // screenshots are added to it
  } cases[] = {
      {"a shake with screenshots far apart", std::string(kBar) + "quake 4,6000\nrnd %1,30000\nend\n", ""},
      {"a trap sprung by a click between two screenshots",
       "trap *hit\n" + std::string(kBar) + "quake 4,6000\nmov %2,1\n*hit\nrnd %1,30000\nend\n",
       "1950 click 5 5\n"},
      {"a shake ended by closing the window", std::string(kBar) + "quake 4,600000\nend\n", "4321 close\n"},
  };
  const int shotTimes[] = {600, 1950, 2050, 3333, 5000, 6504};
  for (const Case& c : cases) {
    GameFolder game, program, inProcess;
    game.script("*define\ngame\n*start\n" + c.script);
    std::string shots[2];
    int i = 0;
    for (const GameFolder* folder : {&program, &inProcess}) {
      for (int t : shotTimes)
        shots[i] += std::to_string(t) + " screenshot " + folder->path() + std::to_string(t) + ".png\n";
      ++i;
    }
    game.write("input.txt", c.input + shots[0]);
    const ProgramRun run = RunProgram({"--headless", "--input", game.path() + "input.txt", "--dump",
                                       program.path() + "dump.txt", game.path()});
    ASSERT_NE(run.exitStatus, 1) << c.what << ": " << run.err;
    InProcessRun drawn = RunInProcess(game, c.input + shots[1]);
    for (int t : shotTimes) {
      const std::string shown = Bytes(inProcess.path() + std::to_string(t) + ".png");
      EXPECT_EQ(Bytes(program.path() + std::to_string(t) + ".png"), shown) << c.what << " at " << t;
    }
    const std::string dump = Bytes(program.path() + "dump.txt");
    for (int n : {1, 2})
      EXPECT_EQ(DumpedNumber(dump, n), std::to_string(drawn.engine->vars.numbers[n])) << c.what << " %" << n;
  }
}

// `quake 1,2147483647` lasts 24 virtual days: a click comes at 5 s, nothing
// else looks at the window, and the run ends with the picture at rest. The
// time limit only stops a run that draws every round (about 23 minutes).
TEST(LongShake, TheLongestQuakeEndsWithThePictureAtRest) {
  GameFolder shaken, still;
  shaken.script(std::string("*define\ngame\n*start\n") + kBar + "quake 1,2147483647\nrnd %1,30000\nend\n");
  still.script(std::string("*define\ngame\n*start\n") + kBar + "end\n");
  shaken.write("input.txt", "5000 click 10 10\n");
  const ProgramRun run =
      RunBinary("/usr/bin/timeout",
                {"300", ORVN_BINARY, "--headless", "--input", shaken.path() + "input.txt", "--screenshot",
                 shaken.path() + "end.png", "--dump", shaken.path() + "dump.txt", shaken.path()});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const ProgramRun rest = RunProgram({"--headless", "--screenshot", still.path() + "end.png", still.path()});
  ASSERT_EQ(rest.exitStatus, 0) << rest.err;
  const std::string picture = Bytes(shaken.path() + "end.png");
  EXPECT_FALSE(picture.empty());
  EXPECT_EQ(picture, Bytes(still.path() + "end.png"));
  EXPECT_NE(Bytes(shaken.path() + "dump.txt").find("end=end"), std::string::npos);
}

} // namespace
