// The orvn program on game folders made to break it: folders and FIFOs in
// place of script files, waits of 24 days on the virtual clock, and the
// temporaries a killed run left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status;
  std::string dump;
  std::string err;
};

Outcome Play(GameFolder& game, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {"--headless", "--dump", game.path() + "dump.txt"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(game.path());
  ProgramRun run = RunProgram(args);
  return Outcome{run.exitStatus, game.exists("dump.txt") ? game.read("dump.txt") : "", run.err};
}

// Each ran to its end as before: a directory or FIFO at a script name used to
// abort the program (status 134) or block it for ever.
TEST(HostileGameFolder, NoScriptFileKindAbortsOrBlocksTheProgram) {
  struct Case {
    const char* name;
    const char* odd; // made a folder ("/" at the end), a link to /dev/zero ("@" first) or a FIFO
    const char* expected;
  } cases[] = {
      // No script at all: the clean error of an empty script, status 1.
      {"0.txt a folder", "0.txt/", "end=error\n"},
      {"5.txt a folder beside 0.txt", "5.txt/", "%0=3\nend=end\n"},
      {"orvtext.dat a folder beside 0.txt", "orvtext.dat/", "%0=3\nend=end\n"},
      {"9.txt a FIFO beside 0.txt", "9.txt", "%0=3\nend=end\n"},
      {"config.txt a FIFO", "config.txt", "%0=3\nend=end\n"},
      {"config.txt a link to /dev/zero", "@config.txt", "%0=3\nend=end\n"},
      {"1.txt a link to /dev/zero", "@1.txt", "%0=3\nend=end\n"},
  };
  for (const Case& c : cases) {
    GameFolder game;
    const std::string odd = c.odd;
    if (odd != "0.txt/") game.script("*define\ngame\n*start\nadd %0,3\nend\n");
    if (odd.back() == '/')
      fs::create_directory(game.path() + odd);
    else if (odd[0] == '@')
      fs::create_symlink("/dev/zero", game.path() + odd.substr(1));
    else
      ASSERT_EQ(mkfifo((game.path() + odd).c_str(), 0600), 0);
    const Outcome o = Play(game);
    EXPECT_EQ(o.status, odd == "0.txt/" ? 1 : 0) << c.name << ": " << o.err;
    EXPECT_EQ(o.dump, c.expected) << c.name;
  }
}

// A wait of 2^31 - 1 ms on the virtual clock costs no wall time: the clock
// jumps to the end of the wait (or to the next input event).
TEST(HostileGameFolder, TheLongestWaitsPassOnTheVirtualClock) {
  const char* waits[] = {"wait 2147483647", "delay 2147483647", "bg white,10,2147483647",
                         "resettimer\nwaittimer 2147483647"};
  for (const char* w : waits) {
    GameFolder game;
    game.script(std::string("*define\ngame\n*start\n") + w + "\nadd %0,1\ngettimer %1\nend\n");
    const Outcome o = Play(game);
    EXPECT_EQ(o.status, 0) << w << ": " << o.err;
    EXPECT_EQ(o.dump.substr(0, 5), "%0=1\n") << w << ": " << o.dump;
  }
  // A click at 5 s of the clock ends a skippable wait there (the timer was
  // reset a little after the start).
  GameFolder game;
  game.script("*define\ngame\n*start\nresettimer\ndelay 2147483647\ngettimer %1\nend\n");
  game.write("input.txt", "5000 click 1 1\n");
  const Outcome o = Play(game, {"--input", game.path() + "input.txt"});
  EXPECT_EQ(o.status, 0) << o.err;
  ASSERT_EQ(o.dump.substr(0, 3), "%1=") << o.dump;
  const int timer = std::stoi(o.dump.substr(3));
  EXPECT_GT(timer, 4000) << o.dump;
  EXPECT_LE(timer, 5000) << o.dump;
}

// What a killed run left: its writer's temporaries beside its files and the
// files of its private temporary folder go at the next start.
TEST(HostileGameFolder, AKilledRunsTemporariesAreRemovedAtTheNextStart) {
  GameFolder game;
  game.script("*define\ngame\n*start\nend\n");
  game.write(".save1.dat.k1LLed.tmp", "torn");
  game.write("out/.face.bmp.k1LLed.tmp", "torn");
  game.write(".author.tmp", "not the engine's");
  const Outcome o = Play(game);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_FALSE(game.exists(".save1.dat.k1LLed.tmp"));
  EXPECT_FALSE(game.exists("out/.face.bmp.k1LLed.tmp"));
  EXPECT_TRUE(game.exists(".author.tmp"));
}

} // namespace
