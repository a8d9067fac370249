// The orvn program on game folders made to break it: folders and FIFOs in
// place of script files, waits of 24 days on the virtual clock, and the
// temporaries a killed run left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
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

// A setwindow asking for glyphs, pitches or corners no screen has gets the
// window error; such a glyph once overflowed the rasteriser's size
// computation and aborted the program (status 134, no box, no player files).
TEST(HostileGameFolder, GlyphSizesNoScreenHasFromAScriptAreTheWindowError) {
  const char* windows[] = {
      "setwindow 8,16,23,16,200000000,26,0,2,20,1,1,#999999,0,0,639,479",  // glyph width
      "setwindow 8,16,23,16,26,1000000,0,2,20,1,1,#999999,0,0,639,479",    // glyph height
      "setwindow 8,16,23,16,1025,26,0,2,20,1,1,#999999,0,0,639,479",       // just beyond the limit
      "setwindow 8,16,23,16,26,26,2147483647,2,20,1,1,#999999,0,0,639,479", // pitch
      "setwindow 8,16,23,16,26,26,0,-2147483647,20,1,1,#999999,0,0,639,479",
      "setwindow 8,16,2000000000,16,26,26,0,2,20,1,1,#999999,0,0,639,479", // columns
      "setwindow 8,16,23,16,26,26,0,2,20,1,1,#999999,0,0,2147483647,479",  // a corner
  };
  for (const char* w : windows) {
    GameFolder game;
    game.script(std::string("*define\ngame\n*start\n") + w + "\nあ\\\nend\n");
    const Outcome o = Play(game);
    EXPECT_EQ(o.status, 1) << w;
    EXPECT_NE(o.err.find("box: エラー\tsetwindowの縦横文字数指定が間違っています。"), std::string::npos)
        << w << ": " << o.err;
    EXPECT_EQ(o.dump, "end=error\n") << w;
    EXPECT_TRUE(game.exists("envdata")) << w << ": the player's files are written after the box";
  }
  // The largest glyph allowed is drawn (on a screen it does not fit, that is the overflow error).
  GameFolder game;
  game.script("*define\ngame\n*start\nsetwindow 0,0,1,1,1024,1024,0,0,0,1,1,#999999,0,0,639,479\nmov %0,1\nend\n");
  const Outcome o = Play(game);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.dump, "%0=1\nend=end\n");
}

// A save whose glyph sizes, pitch or window corner no script can set is a
// damaged save: loading it is the corrupt-save error, before a glyph is drawn.
TEST(HostileGameFolder, GlyphSizesNoScreenHasFromASaveAreTheCorruptSaveError) {
  // The geometry 11,13,17,19 / 31,37 / 33,40, then the colour, the speed and the corners.
  const std::string writer = "*define\ngame\n*start\nsetwindow 11,13,17,19,31,37,2,3,20,1,1,#999999,5,7,600,400\n"
                             "savegame 1\nend\n";
  auto le = [](int32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i)
      b[size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
  };
  const std::string geometry = le(11) + le(13) + le(17) + le(19) + le(31) + le(37) + le(33) + le(40);
  struct Case {
    const char* what;
    size_t field; // 0-7: the geometry's fields; 8, 9: colour, speed; 10-13: the corners
    int32_t value;
  } cases[] = {{"glyph width", 4, 200000000}, {"glyph height", 5, 1000000}, {"glyph width -1", 4, -1},
               {"pitch", 6, 1073741824},      {"columns", 2, 2000000000}, {"corner", 12, 2147483647}};
  for (const Case& c : cases) {
    GameFolder game;
    game.script(writer);
    ASSERT_EQ(Play(game).status, 0);
    std::string save = game.read("save1.dat");
    const size_t at = save.find(geometry);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(save.substr(at + 40, 16), le(5) + le(7) + le(600) + le(400)) << "the corners follow";
    save.replace(at + 4 * c.field, 4, le(c.value));
    game.write("save1.dat", save);
    game.script("*define\ngame\n*start\nloadgame 1\nあ\\\nend\n");
    const Outcome o = Play(game);
    EXPECT_EQ(o.status, 1) << c.what;
    EXPECT_NE(o.err.find("box: エラー\tセーブデータが壊れています。"), std::string::npos) << c.what << ": " << o.err;
    EXPECT_TRUE(game.exists("envdata")) << c.what;
  }
}

// Seconds of processor time this thread has used.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Three characters at 700 000 000 ms each (24 virtual days in all), the speed
// set by setwindow and brought back by a save: the character delay jumps the
// virtual clock as every wait does. It once stepped through it in 10 ms
// slices, about 10 s of processor time; the bound is a generous one, in
// processor time so that a busy machine does not matter.
TEST(HostileGameFolder, TheLongestTextSpeedPassesOnTheVirtualClock) {
  const std::string slow = "setwindow 8,16,23,16,26,26,0,2,700000000,1,1,#999999,0,0,639,479\n";
  const std::string text = "resettimer\nあいう\\\ngettimer %1\nend\n";
  const std::string scripts[] = {
      "*define\ngame\n*start\n" + slow + text,
      // Saved with the slow speed, loaded after a fast one was set.
      "*define\ngame\n*start\n" + slow + "savegame 1\nif %200 == 1 goto *loaded\nmov %200,1\n" +
          "setwindow 8,16,23,16,26,26,0,2,20,1,1,#999999,0,0,639,479\nloadgame 1\n*loaded\n" + text,
  };
  for (const std::string& script : scripts) {
    GameFolder game;
    game.script(script);
    const double before = ThreadCpuSeconds();
    const InProcessRun run = RunInProcess(game, "wait click 10 10\n");
    const double spent = ThreadCpuSeconds() - before;
    EXPECT_EQ(run.reason, EndReason::End);
    EXPECT_GE(run.engine->vars.numbers[1], 3 * 700000000) << "the delays passed on the virtual clock";
    EXPECT_LT(spent, 4.0) << "seconds of processor time";
  }
}

// The same three characters cost almost nothing: the wait jumps straight to
// the character's deadline instead of waking at every 100 ms tick of the
// window timer, which has nothing to do with no music playing (2.1 * 10^7
// wakes once cost about a second and a half of processor time).
TEST(HostileGameFolder, AFarCharacterDelayDoesNotWakeAtEveryTimerTick) {
  GameFolder game;
  game.script("*define\ngame\n*start\nsetwindow 8,16,23,16,26,26,0,2,700000000,1,1,#999999,0,0,639,479\n"
              "resettimer\nあいう\\\ngettimer %1\nend\n");
  const double before = ThreadCpuSeconds();
  const InProcessRun run = RunInProcess(game, "wait click 10 10\n");
  const double spent = ThreadCpuSeconds() - before;
  EXPECT_EQ(run.reason, EndReason::End);
  EXPECT_GE(run.engine->vars.numbers[1], 3 * 700000000) << "the delays passed on the virtual clock";
  EXPECT_LT(spent, 0.5) << "seconds of processor time";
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
