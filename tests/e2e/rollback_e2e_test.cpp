// Rollback in the orvn program: three pages and a choice played headless,
// stepping back with the `rollback` event and Page Up, compared with runs that
// stopped at the earlier page; choosing again; loops, globals, the ring's
// limit, rollbackoff, a save after stepping back and a load that ends history.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "persist/save_state.h"
#include "platform/png_file.h"
#include "tests/sound/wav_bytes.h"
#include "tests/support/game_fixture.h"

namespace {

// Three pages of different backgrounds, a global counter on the third, and a choice.
std::string Game(const std::string& defines = "", const std::string& beforeThird = "") {
  return "*define\nglobalon\n" + defines +
         "game\n"
         "*start\n"
         "setwindow 16,16,20,10,24,24,0,4,0,1,1,#999999,0,0,639,479\n"
         "mov %1,1:bg #c04040,1\n"
         "dwaveloop 1,\"loop.wav\"\n"
         "一枚目のページです。\\\n"
         "mov %1,2:bg #40c040,1\n"
         "dwavestop 1\n"
         "二枚目のページです。\\\n" +
         beforeThird +
         "mov %1,3:bg #4040c0,1\n"
         "inc %200\n"
         "三枚目のページです。\\\n"
         "select \"赤\",*red,\"青\",*blue\n"
         "*red\n"
         "mov %2,1\n"
         "赤を選びました。\\\n"
         "end\n"
         "*blue\n"
         "mov %2,2\n"
         "青を選びました。\\\n"
         "end\n";
}

struct Played {
  ProgramRun program;
  std::string dump;
  RgbImage shot;
  std::string mix;
};

// Plays the game with the input events; the run ends on the idle limit or at `end`.
Played Play(const std::string& script, const std::string& input, bool withAudio = false) {
  GameFolder game, out;
  game.script(script);
  game.write("loop.wav", TestSoundWav(4410)); // 100 ms: it sounds long after only by looping
  out.write("input.txt", input + "wait screenshot " + out.path() + "shot.png\n");
  std::vector<std::string> args = {
      "--headless", "--idle-limit",         "2000", "--input", out.path() + "input.txt",
      "--dump",     out.path() + "dump.txt"};
  if (withAudio) {
    args.push_back("--audio-out");
    args.push_back(out.path() + "mix.wav");
  }
  args.push_back(game.path());
  Played run;
  run.program = RunProgram(args);
  run.dump = out.read("dump.txt");
  ReadPng(out.path() + "shot.png", run.shot);
  if (withAudio) run.mix = out.read("mix.wav");
  return run;
}

// The dump without the global variables and the end line.
std::string Locals(const std::string& dump) {
  std::istringstream lines(dump);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("%200=", 0) == 0 || line.rfind("end=", 0) == 0) continue;
    kept += line + "\n";
  }
  return kept;
}

bool SameImage(const RgbImage& a, const RgbImage& b) {
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

const std::string kToThird = "wait click 320 240\nwait click 320 240\n"; // at the third page's wait

} // namespace

TEST(RollbackProgram, TwoStepsBackShowTheFirstPageAsARunThatStoppedThere) {
  const Played stopped = Play(Game(), "");
  const Played back = Play(Game(), kToThird + "wait rollback\nwait key pageup\n");
  ASSERT_EQ(back.program.exitStatus, 3) << back.program.err; // the idle limit, at the first page
  EXPECT_EQ(back.program.err.find("box:"), std::string::npos) << back.program.err;
  EXPECT_NE(stopped.dump.find("%1=1\n"), std::string::npos) << stopped.dump;
  EXPECT_EQ(Locals(back.dump), Locals(stopped.dump));
  ASSERT_GT(back.shot.width, 0);
  EXPECT_TRUE(SameImage(back.shot, stopped.shot)) << "the first page with its background and text";
  // The global counter of the third page stays counted.
  EXPECT_NE(back.dump.find("%200=1\n"), std::string::npos) << back.dump;
}

TEST(RollbackProgram, BackspaceAtTheChoiceShowsThePageBeforeIt) {
  const Played stopped = Play(Game(), kToThird);
  const Played back = Play(Game(), kToThird + "wait click 320 240\nwait key backspace\n");
  EXPECT_EQ(Locals(back.dump), Locals(stopped.dump));
  EXPECT_TRUE(SameImage(back.shot, stopped.shot));
}

TEST(RollbackProgram, AChoiceSteppedBackToCanBeMadeAgain) {
  // Red is chosen, then from red's page the choice comes back and blue is chosen.
  const std::string choose = kToThird + "wait click 320 240\n"; // the choice on an empty page
  const Played red = Play(Game(), choose + "wait click 40 28\nwait click 320 240\n");
  EXPECT_NE(red.dump.find("%2=1\n"), std::string::npos) << red.dump;
  const Played blue =
      Play(Game(), choose + "wait click 40 28\nwait rollback\nwait click 40 56\nwait click 320 240\n");
  EXPECT_EQ(blue.program.exitStatus, 0) << blue.program.err;
  EXPECT_NE(blue.dump.find("%2=2\n"), std::string::npos) << blue.dump;
  EXPECT_NE(blue.dump.find("end=end"), std::string::npos) << blue.dump;
}

TEST(RollbackProgram, ASoundLoopingOnTheEarlierPageLoopsAgain) {
  const Played third = Play(Game(), kToThird, true);
  const Played back = Play(Game(), kToThird + "wait rollback\nwait rollback\n", true);
  const std::vector<int16_t> quiet = CaptureSamples(third.mix), looping = CaptureSamples(back.mix);
  // The last half second of the idle wait: silent on the third page, the loop after stepping back.
  const size_t tail = 44100; // stereo samples of 0.5 s
  ASSERT_GT(quiet.size(), tail);
  ASSERT_GT(looping.size(), tail);
  EXPECT_TRUE(std::all_of(quiet.end() - long(tail), quiet.end(), [](int16_t s) { return s == 0; }));
  EXPECT_GT(std::count_if(looping.end() - long(tail), looping.end(), [](int16_t s) { return s != 0; }),
            long(tail / 2));
}

TEST(RollbackProgram, TheRingKeepsOnlyItsPages) {
  struct Case {
    std::string defines, beforeThird, expectedPage;
  };
  const Case cases[] = {
      {"rollbackpages 1\n", "", "%1=2\n"}, // one page kept: the second
      {"rollbackpages 0\n", "", "%1=3\n"}, // stepping back is off
      {"", "rollbackoff\n", "%1=3\n"},     // not kept from the third page on
  };
  for (const Case& c : cases) {
    const Played back = Play(Game(c.defines, c.beforeThird), kToThird + "wait rollback\n+200 rollback\n");
    EXPECT_NE(back.dump.find(c.expectedPage), std::string::npos) << c.defines << c.beforeThird << back.dump;
    EXPECT_EQ(back.program.err.find("box:"), std::string::npos) << back.program.err;
  }
}

TEST(RollbackProgram, ASaveAfterSteppingBackHoldsTheSteppedBackState) {
  // What a slot saved where the player stands would hold (the state block of the save point, its
  // offset and the lookback) after two steps back, and at the first page without stepping back.
  const auto savedWhereThePlayerStands = [](const std::string& input) {
    GameFolder game;
    game.script(Game());
    game.write("loop.wav", TestSoundWav(4410));
    InProcessRun run = RunInProcess(game, input, 2000);
    EXPECT_EQ(run.reason, EndReason::Idle);
    const SaveState& saves = run.engine->saves;
    EXPECT_FALSE(saves.snapshotDeferred);
    const auto& lookback = run.engine->textDisplay.lookback.bytes;
    return std::string(saves.snapshot.begin(), saves.snapshot.begin() + long(saves.stateBlockEnd)) + "@" +
           std::to_string(saves.savePoint) + "@" + std::string(lookback.begin(), lookback.end());
  };
  const std::string steppedBack = savedWhereThePlayerStands(kToThird + "wait rollback\nwait rollback\n");
  const std::string stopped = savedWhereThePlayerStands("");
  ASSERT_GT(stopped.size(), 100u);
  EXPECT_EQ(steppedBack, stopped);
}

TEST(RollbackProgram, NoStepBackCrossesALoad) {
  // The second page saves; the third loads that save once; a step back after the load does nothing.
  const std::string script = "*define\nglobalon\ngame\n*start\n"
                             "mov %1,1\n一枚目です。\\\n"
                             "mov %1,2\nsavegame 1\n二枚目です。\\\n"
                             "mov %1,3\nif %201==0 mov %201,1:loadgame 1\n三枚目です。\\\nend\n";
  GameFolder game, out;
  game.script(script);
  out.write("input.txt", "wait click 320 240\nwait click 320 240\nwait rollback\n+300 rollback\n");
  const ProgramRun run =
      RunProgram({"--headless", "--idle-limit", "1000", "--input", out.path() + "input.txt", "--dump",
                  out.path() + "dump.txt", game.path()});
  EXPECT_EQ(run.exitStatus, 3) << run.err;
  EXPECT_NE(out.read("dump.txt").find("%1=2\n"), std::string::npos) << out.read("dump.txt");
}

TEST(RollbackProgram, TheMenuBarItemAndTheRightClickMenuStepBackToo) {
  struct Case {
    const char* name;
    std::string defines, input;
  };
  const Case cases[] = {
      {"menu bar", "", "wait menu 40028\n"},
      // The first of four items of the right-click menu on a 640 x 480 screen.
      {"rmenu", "rmenu \"戻る\",rollback,\"ロード\",load,\"リセット\",reset,\"消す\",windowerase\n",
       "wait rclick 10 10\nwait click 320 194\n"},
  };
  for (const Case& c : cases) {
    const Played back = Play(Game(c.defines), kToThird + c.input);
    EXPECT_NE(back.dump.find("%1=2\n"), std::string::npos) << c.name << ": " << back.dump << back.program.err;
  }
  // With nothing to step back to, the right-click menu's item ends the menu and the page stays.
  const Played first = Play(Game(cases[1].defines), cases[1].input);
  EXPECT_NE(first.dump.find("%1=1\n"), std::string::npos) << first.dump << first.program.err;
  EXPECT_EQ(first.program.exitStatus, 3) << first.program.err;
}
