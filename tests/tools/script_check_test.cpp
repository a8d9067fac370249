// orvn-check's checker: a table of small games with one planted problem each (found at its line,
// and nothing else found), a clean game, the built demo, and the program's exit statuses.
#include "tools/script_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "tests/support/archive_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

// A small game every case starts from: it is clean as it stands.
const std::string kHead = "*define\n"         // 1
                          "effect 2,10,500\n" // 2
                          "game\n"            // 3
                          "*start\n";         // 4
// Lines 5 and on are each case's own.

std::string Lines(const std::vector<CheckProblem>& problems) {
  // One formatted problem to a line, shown when an assertion fails; an empty list gives an empty
  // string.
  std::string out;
  for (const CheckProblem& p : problems)
    out += FormatProblem(p) + "\n";
  return out;
}

// One row of the table below. The script is the whole file, so line counts from 1 at its top, not
// from the case's own text.
struct PlantedProblem {
  const char* name;
  std::string script;       // UTF-8, converted to Shift-JIS
  int line;                 // where the problem is reported
  const char* finds;        // a part of the line that names it
  bool engineFails = false; // the engine's run ends in the caption and message the checker gives
};

TEST(ScriptCheck, FindsEachPlantedProblemAtItsLineAndNothingElse) {
  const PlantedProblem cases[] = {
      {"unknown command", kHead + "bgg \"a.bmp\",1\nend\n", 5,
       "unknown command \"bgg\" (did you mean \"bg\"?)", true},
      {"a number where a label goes", kHead + "goto 5\nend\n", 5, "the parameters of \"goto\" do not fit"},
      {"too few parameters", kHead + "wait\nend\n", 5,
       "the parameters of \"wait\" do not fit: it takes number"},
      {"too many parameters", kHead + "wait 100,200\nend\n", 5, "too many parameters for \"wait\""},
      {"a jump to a missing label", kHead + "goto *nowhere\nend\n", 5, "label *nowhere does not exist", true},
      {"a call to a missing label", kHead + "gosub \"*sub\"\nend\n", 5, "label *sub does not exist", true},
      {"a choice of a missing label", kHead + "select \"はい\",*yes,\"いいえ\",*no\n*yes\nend\n", 5,
       "label *no does not exist"},
      {"a trap to a missing label", kHead + "trap *gone\nend\n", 5, "label *gone does not exist"},
      {"a duplicate label", kHead + "*a\n*A\nend\n", 6, "label *a is defined more than once", true},
      {"a define-only command after game", kHead + "globalon\nend\n", 5,
       "\"globalon\" belongs in the define block", true},
      {"a run-only command in the define block", "*define\nbg black,1\ngame\n*start\nend\n", 2,
       "\"bg\" cannot be used in the define block", true},
      {"text in the define block", "*define\n「あ」\ngame\n*start\nend\n", 2,
       "text cannot be shown in the define block", true},
      {"no game", "*define\nglobalon\n*start\nend\n", 1, "the define block has no game"},
      {"a missing picture", kHead + "bg \"nosuch.bmp\",1\nend\n", 5,
       "picture \"nosuch.bmp\" is neither in the game folder nor in its archives", true},
      {"a missing sprite picture in a tag", kHead + "lsp 1,\":a;gone.bmp\",0,0\nend\n", 5,
       "picture \"gone.bmp\""},
      {"a missing sound", kHead + "dwave 1,\"se\\boom.wav\"\nend\n", 5, "sound \"se\\boom.wav\""},
      {"a missing voice", kHead + "dv0012\nend\n", 5, "sound \"voice\\0012.wav\""},
      {"a missing video", kHead + "avi \"op.avi\",1\nend\n", 5, "video \"op.avi\""},
      {"an undefined effect", kHead + "bg black,7\nend\n", 5, "effect 7 is not defined by an effect command",
       true},
      {"text past the window's last row",
       kHead + "setwindow 8,8,10,2,16,16,0,0,0,0,0,#000000,0,0,200,50\n"
               "あいうえおかきくけこさしすせそたちつてとなにぬねの\nend\n",
       6, "text runs past the last row of the window of the setwindow at line 5", true},
      {"rows of the default window filled without a page wait",
       kHead +
           "「一行目」\n「二行目」\n「三行目」\n「四行目」\n「五行目」\n「六行目」\n「七行目」\n「八行目」\n"
           "「九行目」\n「十行目」\n「十一行目」\n「十二行目」\n「十三行目」\n「十四行目」\n「十五行目」\n"
           "「十六行目」\nend\n",
       20, "text runs past the last row of the default window", true},
      {"text past the window's right edge",
       kHead + "setwindow 8,8,10,5,16,16,0,0,0,0,0,#000000,0,0,100,200\n「あいうえお」\\\nend\n", 6,
       "text overflows the window of the setwindow at line 5", true},
  };
  for (const PlantedProblem& c : cases) {
    // A new folder for each case, so no file or script of an earlier case can affect the next.
    GameFolder game;
    game.script(c.script);
    const std::vector<CheckProblem> problems = CheckGame(game.path());
    // The exact count is what proves that nothing else was found, so a planted script must be free
    // of side problems. A failure ends the whole test, and the cases after it do not run.
    ASSERT_EQ(problems.size(), 1u) << c.name << "\n" << Lines(problems);
    EXPECT_EQ(problems[0].file, "0.txt") << c.name;
    EXPECT_EQ(problems[0].line, c.line) << c.name << "\n" << Lines(problems);
    EXPECT_NE(problems[0].text.find(c.finds), std::string::npos) << c.name << "\n" << Lines(problems);
    // Rows that leave engineFails false, such as the missing sound and the trap to a missing
    // label, test the checker alone; the engine is not run for them.
    if (!c.engineFails) continue;
    // The caption and message given are those of the engine's own box for the same script.
    const InProcessRun run = RunInProcess(game);
    const HeadlessPlatform::BoxRecord box = ErrorBox(run);
    // The engine's strings go through Utf8 first, because the checker's caption and message are
    // compared as UTF-8. A change to an engine message has to be matched in the checker, or this
    // fails.
    EXPECT_EQ(Utf8(box.caption), problems[0].caption) << c.name;
    EXPECT_EQ(Utf8(ErrorText(box.text)), problems[0].message) << c.name;
  }
}

TEST(ScriptCheck, ACleanGameFindsNothing) {
  GameFolder game;
  // The files hold a single "x", so the checker has to accept them for being there, without
  // decoding them as a picture or sound.
  game.write("bg.bmp", "x");
  game.write("se/boom.wav", "x");
  game.write("voice/0012.wav", "x");
  // Effect 2 passes because kHead defines it, unlike effect 7 in the table above. The backslash in
  // "se\boom.wav" must find se/boom.wav, and dv0012 must find voice/0012.wav.
  game.script(kHead + "bg \"BG.BMP\",2\n"       // found whatever its case
                      "bg black,1:bg white,0\n" // built-in effects
                      "print 10,500\n"          // an effect type given in place
                      "dwave 1,\"se\\boom.wav\"\n"
                      "dv0012\n"
                      "lsp 1,\":s#ffffff文字\",0,0\n" // a text picture names no file
                      "mov $0,\"*start\"\n"
                      "if %0 == 1 goto *start\n"
                      "select \"はい\",*start,\"いいえ\",*start\n"
                      "「こんにちは」@\n"
                      "end\n");
  const std::vector<CheckProblem> problems = CheckGame(game.path());
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

TEST(ScriptCheck, ACommandOfTheGamesOwnIsKnown) {
  GameFolder game;
  game.script("*define\ndefsub greet\ngame\n*start\ngreet 1\nend\n*greet\ngetparam %1\nreturn\n");
  const std::vector<CheckProblem> problems = CheckGame(game.path());
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

TEST(ScriptCheck, FindsPicturesInTheArchivesInArchiveMode) {
  GameFolder game;
  // The picture exists only inside the archive; no loose copy lies in the folder.
  game.write("arc.orv", BuildArchiveBytes({FixtureEntry{"pics\\face.bmp", 0, "data"}}));
  game.script("*define\norv\ngame\n*start\nld c,\"pics\\face.bmp\",1\nld c,\"pics\\gone.bmp\",1\nend\n");
  const std::vector<CheckProblem> problems = CheckGame(game.path());
  ASSERT_EQ(problems.size(), 1u) << Lines(problems);
  EXPECT_EQ(problems[0].line, 6);
}

TEST(ScriptCheck, NamesAScriptThatIsNotShiftJis) {
  {
    GameFolder game;
    // write() puts the bytes down unchanged; script() would convert the text to Shift-JIS and
    // remove the problem.
    game.write("0.txt", "*define\ngame\n*start\n\xE3\x81\x82\nend\n"); // あ in UTF-8
    const std::vector<CheckProblem> problems = CheckGame(game.path());
    ASSERT_EQ(problems.size(), 1u) << Lines(problems);
    EXPECT_EQ(FormatProblem(problems[0]), "0.txt:4: 0.txt looks like UTF-8: save it as Shift-JIS (CP932)");
  }
  {
    GameFolder game;
    game.write("0.txt", "*define\ngame\n*start\n\x81\x05\nend\n"); // a lead byte with no trail
    const std::vector<CheckProblem> problems = CheckGame(game.path());
    // Only the first problem is fixed here: the checker may go on past the bad byte and report
    // more. The UTF-8 case above must give exactly one.
    ASSERT_GE(problems.size(), 1u) << Lines(problems);
    EXPECT_EQ(FormatProblem(problems[0]), "0.txt:4: byte 0x81 is not Shift-JIS (CP932) text");
  }
}

// Guards against false alarms on a full game: a new check that objects to anything in the demo's
// scripts fails here.
TEST(ScriptCheck, TheDemoIsClean) {
  const std::vector<CheckProblem> problems = CheckGame(ORVN_DEMO_DIR);
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

// The arguments reach the shell unquoted, so a space separates them; the test with two folders
// relies on that, and a folder path must not contain one. Output is discarded and only the status
// counts. -1 means there was no normal exit, which no expected status equals.
int RunCheck(const std::string& arguments) {
  const int status =
      std::system((std::string(ORVN_CHECK_BINARY) + " " + arguments + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0 means nothing was found, 1 that the game has problems, and 2 that the check could not be
// started as asked: no folder, two folders or one that does not exist. Two folders give 2 even
// though one of them is broken, and asking for help counts as success.
TEST(ScriptCheck, TheProgramsExitStatusSaysWhatItFound) {
  GameFolder clean, broken;
  clean.script(kHead + "end\n");
  broken.script(kHead + "bgg\nend\n");
  EXPECT_EQ(RunCheck(clean.path()), 0);
  EXPECT_EQ(RunCheck(broken.path()), 1);
  EXPECT_EQ(RunCheck(""), 2);
  EXPECT_EQ(RunCheck(clean.path() + " " + broken.path()), 2);
  EXPECT_EQ(RunCheck(clean.path() + "no-such-folder"), 2);
  EXPECT_EQ(RunCheck("--help"), 0);
}

} // namespace
