// The orvn program in headless mode: exit statuses, box lines on standard
// error, the dump file, screenshots and usage errors.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "platform/process.h"
#include "tests/support/game_fixture.h"

namespace {

// A script that sets no variable and reaches its end at once, so its whole dump is "end=end\n".
// Tests about the program around the script compare the dump with exactly that; a variable set
// here would add a line and break them.
const char kEndingGame[] = "*define\ngame\n*start\nend\n";
// The unknown command stands on the fourth line, and the expected "0.txt:4" and "line:4" rest on
// that. The *start before it is also part of the expected excerpt.
const char kErrorGame[] = "*define\ngame\n*start\nfoo\n";

// Splits at each newline and keeps empty lines in the middle, but a final newline adds no empty
// entry: "a\n\nb\n" gives "a", "", "b". Empty text gives an empty list, so callers must check the
// size before they index.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // An unterminated last line runs to the end of the text; start then passes the size and the
    // loop stops. The result is the same with or without the final newline, which is why tests
    // that care about it look at back() themselves.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(HeadlessProgram, EndsWithStatusZeroAfterEnd) {
  GameFolder game, out;
  game.script(kEndingGame);
  ProgramRun run = RunProgram({"--headless", "--dump", out.path() + "dump.txt", game.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // Boxes appear on standard error in a headless run, so an empty stream also shows that none came
  // up.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(out.read("dump.txt"), "end=end\n");
}

TEST(HeadlessProgram, TheDumpCanGoToStandardOutput) {
  // Standard output, here a file, is written where it stands.
  GameFolder game;
  // The variable gives the dump a line before its end line. Comparing the whole of standard output
  // then checks the order of the two and that the program prints nothing else there.
  game.script("*define\ngame\n*start\nmov %3,7\nend\n");
  ProgramRun run = RunProgram({"--headless", "--dump", "/dev/stdout", game.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "%3=7\nend=end\n");
}

TEST(HeadlessProgram, AScriptErrorIsAnEnglishLineABoxLineAndStatusOne) {
  GameFolder game, out;
  game.script(kErrorGame);
  ProgramRun run = RunProgram({"--headless", "--dump", out.path() + "dump.txt", game.path()});
  EXPECT_EQ(run.exitStatus, 1);
  const std::vector<std::string> lines = Lines(run.err);
  // An ASSERT, because back() and both indexes below need a text that is not empty and has two
  // lines.
  ASSERT_EQ(lines.size(), 2u) << run.err;
  ASSERT_EQ(run.err.back(), '\n');
  // The author's line in English, then the box: caption, a tab, then the message with its
  // position and excerpt, newlines escaped.
  EXPECT_EQ(lines[0], "orvn: 0.txt:4: unknown command \"foo\" (did you mean \"for\"?)");
  const std::string start = "box: 構文エラー\t不正な命令\"foo\"です。\\n\\n0.txt line:4\\n";
  // A search with rfind from position 0 can match only at the start of the text, so the result 0
  // means "begins with" and anything else is npos. In the expected text "\t" is a real tab, while
  // "\\n" is a backslash and an n, as the box line escapes its newlines.
  EXPECT_EQ(lines[1].rfind(start, 0), 0u) << lines[1];
  // The excerpt leads the line before the fault with "|" and the faulty line with ">". What stands
  // between the position and this piece is left open.
  EXPECT_NE(lines[1].find("\\n|*start\\n>foo"), std::string::npos) << lines[1];
  EXPECT_EQ(out.read("dump.txt"), "end=error\n");
}

TEST(HeadlessProgram, ACloseRequestFromTheInputFileEndsWithStatusZero) {
  GameFolder game, out;
  game.script(kEndingGame);
  // The close has to come before the script ends by itself: 200 ms falls inside the 500 ms
  // start-up wait. A later time could let the game reach its end first, and the dump would then
  // say "end=end".
  out.write("input.txt", "# close the window while the game starts\n200 close\n");
  ProgramRun run = RunProgram(
      {"--headless", "--input", out.path() + "input.txt", "--dump", out.path() + "dump.txt", game.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(out.read("dump.txt"), "end=closed\n");
}

TEST(HeadlessProgram, ASecondRunOfTheGameShowsTheStartUpErrorAndEndsWithFour) {
  GameFolder game, out;
  game.script(kEndingGame);
  IsolateTestProcess(); // the program shares this process's runtime folder
  NamedLock first;
  // This process plays the first run by holding the lock. The name must be derived from the same
  // path the program is given, or the two would not collide, and the lock has to be held until
  // RunProgram returns.
  ASSERT_TRUE(AcquireNamedLock(first, GameFolderScope(game.path()).lockName));
  ProgramRun run = RunProgram({"--headless", "--dump", out.path() + "dump.txt", game.path()});
  EXPECT_EQ(run.exitStatus, 4);
  // The box names the game folder already running.
  EXPECT_EQ(run.err, "box: 起動エラー\t同時に二つ実行しないでください\\n" +
                         std::filesystem::canonical(game.path()).string() + "\n");
  // A refused start writes no dump at all, unlike a script error, which leaves "end=error".
  EXPECT_FALSE(out.exists("dump.txt"));
}

TEST(HeadlessProgram, ScreenshotHasTheGameSize) {
  GameFolder game, out;
  // The mode line goes in front of the script because it has to be its first line; the empty
  // prefix checks the default size. Both passes share the folders, so each picture gets its own
  // name, and a file left by the first cannot satisfy the second.
  for (auto [first, width, height] : {std::tuple{"", 640, 480}, std::tuple{";mode800\n", 800, 600}}) {
    SCOPED_TRACE(width);
    game.script(std::string(first) + kEndingGame);
    const std::string shot = out.path() + "end" + std::to_string(width) + ".png";
    ProgramRun run = RunProgram({"--headless", "--screenshot", shot, game.path()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    RgbImage image;
    ASSERT_TRUE(ReadPng(shot, image));
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
  }
}

TEST(HeadlessProgram, ScreenshotEventNamesAreRelativeToTheCurrentFolder) {
  GameFolder game, out;
  game.script(";mode800\n" + std::string(kEndingGame));
  // The name runs to the end of the line, so the space in it belongs to the file name.
  out.write("input.txt", "100 screenshot during start.png\n");
  // The program starts in the out folder, so both the input file and the picture must resolve
  // there and not in the game folder. This also covers the "--input=FILE" spelling.
  ProgramRun run = RunProgram({"--headless", "--input=input.txt", game.path()}, "", out.path());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  RgbImage image;
  ASSERT_TRUE(ReadPng(out.path() + "during start.png", image));
  // Width 800 shows that the script's mode line is already in force 100 ms after the start.
  EXPECT_EQ(image.width, 800);
}

TEST(HeadlessProgram, WithoutGameDirTheCurrentFolderIsTheGame) {
  GameFolder game;
  game.script(kEndingGame);
  // No folder is passed, and the relative dump name lands in the game folder because that is the
  // current one.
  ProgramRun run = RunProgram({"--headless", "--dump", "dump.txt"}, "", game.path());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(game.read("dump.txt"), "end=end\n");
}

TEST(HeadlessProgram, WithoutGameDirTheProgramsFolderIsTheGameWhenItHoldsAScript) {
  // A game shipped with the program beside its script, started from another folder.
  GameFolder game, elsewhere;
  game.script(kEndingGame);
  const std::string copy = game.path() + "orvn";
  std::filesystem::copy_file(ORVN_BINARY, copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  // The shell changes to a folder without a script first, so the game can be found only beside the
  // copied program. The single quotes keep each path one word.
  const std::string command =
      "cd '" + elsewhere.path() + "' && '" + copy + "' --headless --dump '" + elsewhere.path() + "dump.txt'";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, so it must be taken apart with the
  // macros before it is compared.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(elsewhere.read("dump.txt"), "end=end\n");
}

TEST(HeadlessProgram, RealtimeRunsFollowTheWallClock) {
  GameFolder game, out;
  game.script(kEndingGame);
  out.write("input.txt", "300 close\n");
  // The steady clock is not moved by changes to the system time, which could otherwise spoil the
  // measurement.
  const auto start = std::chrono::steady_clock::now();
  ProgramRun run = RunProgram({"--headless", "--realtime", "--input", out.path() + "input.txt", "--dump",
                               out.path() + "dump.txt", game.path()});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // The close fires 300 ms of wall time after the start, inside the 500 ms start-up wait.
  EXPECT_EQ(out.read("dump.txt"), "end=closed\n");
  // Only a lower bound: a busy machine may take longer, but a run on the virtual clock could
  // finish sooner than 300 ms.
  EXPECT_GE(took, std::chrono::milliseconds(300));
}

TEST(HeadlessProgram, HelpAndVersion) {
  ProgramRun help = RunProgram({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.out.rfind("usage: orvn [OPTIONS] [GAME_DIR]\n", 0), 0u) << help.out;
  for (const char* option : {"--headless", "--realtime", "--input FILE", "--dump FILE", "--screenshot FILE",
                             "--audio-out FILE", "--idle-limit MS", "--scale N", "--version"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  // Every exit status is explained.
  for (const char* status : {"0 after", "1 after", "2 for", "3 when", "4 when"})
    EXPECT_NE(help.out.find(status), std::string::npos) << status;
  EXPECT_EQ(help.err, "");
  ProgramRun version = RunProgram({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out.rfind("orvn ", 0), 0u) << version.out;
}

TEST(HeadlessProgram, UsageErrorsEndWithStatusTwo) {
  GameFolder game, other, out;
  game.script(kEndingGame);
  // The second folder is a valid game too, so the case with two folders can fail only for their
  // number.
  other.script(kEndingGame);
  out.write("bad-input.txt", "0 move 1 1\n\n10 click here\n");
  out.write("good-input.txt", "0 close\n");
  const std::string dump = out.path() + "dump.txt";
  struct Case {
    std::vector<std::string> args;
    // The beginning of standard error, not all of it, since usage text may follow. Cases whose
    // message carries a path give just "orvn: " or the words before the path; two of them are
    // compared in full after the loop.
    const char* message;
  };
  // Each case has one fault. The numbers sit at the edges: 0 and 17 lie just outside the scale's 1
  // to 16, and 99999999999 does not fit in 32 bits.
  const Case cases[] = {
      {{"--headless", "--bogus", game.path()}, "orvn: unknown option --bogus\n"},
      {{"--headless", game.path(), "--dump"}, "orvn: --dump needs a value\n"},
      {{"--headless", "--dump=", game.path()}, "orvn: --dump needs a value\n"},
      {{"--headless=yes", game.path()}, "orvn: --headless takes no value\n"},
      {{"--headless", "--idle-limit", "soon", game.path()},
       "orvn: --idle-limit needs a number of milliseconds\n"},
      {{"--headless", "--idle-limit", "-1", game.path()},
       "orvn: --idle-limit needs a number of milliseconds\n"},
      {{"--headless", "--idle-limit", "99999999999", game.path()},
       "orvn: --idle-limit needs a number of milliseconds\n"},
      {{"--headless", "--scale", "0", game.path()}, "orvn: --scale needs a whole number from 1 to 16\n"},
      {{"--scale=17", game.path()}, "orvn: --scale needs a whole number from 1 to 16\n"},
      {{"--input", out.path() + "good-input.txt", game.path()},
       "orvn: --input, --realtime and --idle-limit need --headless\n"},
      {{"--realtime", game.path()}, "orvn: --input, --realtime and --idle-limit need --headless\n"},
      {{"--idle-limit", "5", game.path()}, "orvn: --input, --realtime and --idle-limit need --headless\n"},
      {{"--headless", game.path(), other.path()}, "orvn: more than one GAME_DIR\n"},
      {{"--headless", "--dump", dump, game.path() + "missing"}, "orvn: "},
      {{"--headless", "--input", out.path() + "no-such-input.txt", "--dump", dump, game.path()},
       "orvn: cannot read input file "},
      {{"--headless", "--input", out.path() + "bad-input.txt", "--dump", dump, game.path()}, "orvn: "},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args)
      shown += a + " ";
    SCOPED_TRACE(shown);
    ProgramRun run = RunProgram(c.args);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    // This bites for the cases that pass the dump path; for the others the status has to do. The
    // folder is shared, so a dump written by one case would fail the later ones as well.
    EXPECT_FALSE(out.exists("dump.txt")) << "the game must not run";
  }
  ProgramRun missing = RunProgram({"--headless", game.path() + "missing"});
  EXPECT_EQ(missing.err, "orvn: " + game.path() + "missing is not a folder\n");
  ProgramRun bad = RunProgram({"--headless", "--input", out.path() + "bad-input.txt", game.path()});
  EXPECT_EQ(bad.err, "orvn: " + out.path() + "bad-input.txt: line 3: click needs X Y (whole numbers)\n");
  // Usage errors show the usage after the message, every line led by "orvn: " like
  // every other line of orvn's own on standard error.
  ProgramRun unknown = RunProgram({"--bogus"});
  EXPECT_NE(unknown.err.find("usage: orvn [OPTIONS] [GAME_DIR]"), std::string::npos);
  const std::vector<std::string> lines = Lines(unknown.err);
  // The count shows that the usage text really follows the message, and it guards the two indexes
  // below.
  ASSERT_GT(lines.size(), 10u) << unknown.err;
  EXPECT_EQ(lines[0], "orvn: unknown option --bogus");
  EXPECT_EQ(lines[1], "orvn: usage: orvn [OPTIONS] [GAME_DIR]");
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("orvn: ", 0), 0u) << line;
  EXPECT_EQ(unknown.err.back(), '\n');
}

TEST(HeadlessProgram, AZeroIdleLimitDoesNotEndAGameThatNeverWaitsForThePlayer) {
  GameFolder game, out;
  game.script(kEndingGame);
  // Time counts against the limit only while the game waits for the player, so the start-up wait
  // passes even with a limit of 0.
  ProgramRun run =
      RunProgram({"--headless", "--idle-limit", "0", "--dump", out.path() + "dump.txt", game.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(out.read("dump.txt"), "end=end\n");
}

// A title screen: an animation loop that an armed click trap ends. The armed
// trap is the game's wait for the player.
const char kTitleGame[] = "*define\ngame\n*start\nmov %1,7\ntrap *go\n*loop\nwait 100\nadd %3,1\ngoto *loop\n"
                          "*go\nmov %2,1\nend\n";

TEST(HeadlessProgram, AGameWaitingForTheClickWithNoInputLeftEndsAsIdle) {
  struct Case {
    const char* what;
    const char* input; // nullptr: no input file
  };
  const Case cases[] = {
      {"no input at all", nullptr},
      {"the input was used up before", "100 move 5 5\n"},
      // A 'wait' event needs a wait that begins after the previous event.
      {"only a wait event for a later wait is left", "wait move 1 1\nwait click 5 5\n"},
  };
  for (const Case& c : cases) {
    GameFolder game, out;
    game.script(kTitleGame);
    std::vector<std::string> args = {"--headless", "--idle-limit", "2000", "--dump", out.path() + "dump.txt"};
    if (c.input) {
      out.write("input.txt", c.input);
      args.insert(args.end(), {"--input", out.path() + "input.txt"});
    }
    args.push_back(game.path());
    ProgramRun run = RunProgram(args);
    EXPECT_EQ(run.exitStatus, 3) << c.what << ": " << run.err;
    const std::string dump = out.read("dump.txt");
    // Variables stand in the order of their numbers and one still at zero has no line, so %3
    // directly after %1 already means that the trap's branch, which sets %2, did not run.
    EXPECT_EQ(dump.rfind("%1=7\n%3=", 0), 0u) << c.what << ": " << dump;
    EXPECT_NE(dump.find("\nend=idle\n"), std::string::npos) << c.what << ": " << dump;
    EXPECT_EQ(dump.find("%2="), std::string::npos) << c.what << ": " << dump;
    // The loop ran for about the idle limit: 2000 ms of 100 ms waits.
    const int loops = std::stoi(dump.substr(dump.find("%3=") + 3));
    // 2000 ms in waits of 100 ms make about 20 passes. The range leaves room for where the idle
    // time starts to count, yet still catches a run that ends at once or goes on well past the
    // limit.
    EXPECT_GE(loops, 15) << c.what;
    EXPECT_LE(loops, 21) << c.what;
  }
}

TEST(HeadlessProgram, AWaitEventAnswersTheArmedTrap) {
  GameFolder game, out;
  game.script(kTitleGame);
  // The wait event fires as the trap is armed, after the trap dropped older clicks.
  out.write("input.txt", "wait click 320 240\n");
  ProgramRun run = RunProgram({"--headless", "--idle-limit", "2000", "--input", out.path() + "input.txt",
                               "--dump", out.path() + "dump.txt", game.path()});
  // Status 0 and not 3: the click sprang the trap, so the idle limit did not end the run.
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // Sprung at once: not one pass of the loop.
  EXPECT_EQ(out.read("dump.txt"), "%1=7\n%2=1\nend=end\n");
}

TEST(HeadlessProgram, ATimedEventStillToComeKeepsTheWaitingGameGoing) {
  GameFolder game, out;
  game.script(kTitleGame);
  // The click comes long after the 2000 ms limit, so the run reaches it only if an event still to
  // come holds the idle end back.
  out.write("input.txt", "9000 click 10 10\n");
  ProgramRun run = RunProgram({"--headless", "--idle-limit", "2000", "--input", out.path() + "input.txt",
                               "--dump", out.path() + "dump.txt", game.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  const std::string dump = out.read("dump.txt");
  EXPECT_NE(dump.find("%2=1\n"), std::string::npos) << dump;
  // Up to the click at 9000 ms the loop can make about 90 passes, while an idle end would stop it
  // near 20. The bound of 75 lies clearly between the two.
  EXPECT_GE(std::stoi(dump.substr(dump.find("%3=") + 3)), 75) << dump;
}

TEST(HeadlessProgram, TimedWaitsOfTheScriptAreNeverCutShortByTheIdleLimit) {
  GameFolder game, out;
  // The waits add up to 13 seconds against a limit of 100 ms. The timer is reset before waittimer
  // because the two waits before it could already have used up its 3000 ms. The mov comes last, so
  // %1=1 in the dump proves that every wait was passed.
  game.script("*define\ngame\n*start\nwait 5000\ndelay 5000\nresettimer\nwaittimer 3000\nmov %1,1\nend\n");
  ProgramRun run =
      RunProgram({"--headless", "--idle-limit", "100", "--dump", out.path() + "dump.txt", game.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(out.read("dump.txt"), "%1=1\nend=end\n");
}

} // namespace
