// Start-up, the outer and inner loops, game reset, the second instance,
// config.txt and debug.314, and bad scripts that must end in a clean error.
#include "core/main_loop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <string>

#include "tests/support/game_fixture.h"

namespace {

// Drives an engine from start-up to its end, against small game folders that the tests write
// themselves. Tests that need to reach into engine state build a FolderEngine, call PrepareRun and
// then GameReset or RunGameLoop by hand. The others go through RunInProcess or RunEngine and
// afterwards read the end reason, the message boxes and the window picture. On the manual route
// PrepareRun has to come first, because it loads the script and runs the define block that the
// later calls build on. A bad script surfaces as a thrown ScriptError on the manual route and as a
// message box on the other.
const char* kMinimalScript = "*define\ngame\n*start\nend\n";

// Dirties variables and a sample of engine state, resets, and checks which side of the line each
// item falls on. Numbers and strings below 200 are cleared; those from 200 up survive, as do the
// number aliases and the two fade times.
TEST(GameReset, ClearsLocalStateAndJumpsToStart) {
  GameFolder game;
  game.script("*define\ngame\n*start\n;first statement\nend\n");
  FolderEngine f(game);
  Engine& e = *f.engine;
  ASSERT_TRUE(PrepareRun(e));
  // Each number holds its index plus one, so no slot starts at 0 and a survivor is known by its
  // value: slot 200 must still read 201 afterwards, and slot 4095 must read 4096.
  for (int i = 0; i < 4096; ++i) {
    e.vars.numbers[i] = i + 1;
    e.vars.strings[i] = "s";
  }
  e.callStack.depth = 7;
  e.scene.monochrome = true;
  e.scene.negative = 1;
  e.scene.backgroundName = "other";
  e.saves.saveEnabled = false;
  e.saves.justLoaded = true;
  e.textWindow.curCol = 3;
  e.modes.skipMode = e.modes.autoMode = true;
  e.music.cdFadeTime = 1500;
  e.music.mp3FadeTime = 2500;
  e.vars.numberAliases["kept"] = 1;
  // White is drawn and presented before the reset, so that the black checks further down cannot
  // pass on a picture that was black already.
  FillSurface(e.screen.display, 0xFFFFFF);
  PresentWholeDisplay(e);
  ASSERT_EQ(f.platform.windowPicture().pixels[0], 0xFF);
  // Puts the cursor at the top of the buffer, away from *start, so the position checked at the end
  // has to come from the jump in GameReset.
  e.script.cursor = 0;

  GameReset(e);
  EXPECT_EQ(e.vars.numbers[0], 0);
  // Indexes 199 and 200 are the two sides of the boundary between cleared and kept variables; an
  // off-by-one in the reset shows up here.
  EXPECT_EQ(e.vars.numbers[199], 0);
  EXPECT_EQ(e.vars.strings[199], "");
  EXPECT_EQ(e.vars.numbers[200], 201);
  EXPECT_EQ(e.vars.strings[200], "s");
  EXPECT_EQ(e.vars.numbers[4095], 4096);
  EXPECT_EQ(e.callStack.depth, 0);
  EXPECT_FALSE(e.scene.monochrome);
  EXPECT_FALSE(e.scene.negative);
  EXPECT_EQ(e.scene.backgroundName, "black");
  EXPECT_TRUE(e.saves.saveEnabled);
  EXPECT_FALSE(e.saves.justLoaded);
  EXPECT_EQ(e.textWindow.curCol, 0);
  EXPECT_FALSE(e.modes.skipMode);
  EXPECT_FALSE(e.modes.autoMode);
  EXPECT_EQ(e.music.cdFadeTime, 1500);
  EXPECT_EQ(e.music.mp3FadeTime, 2500);
  EXPECT_EQ(e.vars.numberAliases.count("kept"), 1u);
  EXPECT_EQ(PixelAt(e.screen.display, 10, 10), 0u);
  // The window has to be black too, not just the display surface: GameReset must present what it
  // cleared. The OR of the three colour bytes is 0 only if all of them are.
  const FrameView window = f.platform.windowPicture();
  EXPECT_EQ(window.pixels[0] | window.pixels[1] | window.pixels[2], 0);
  // Reads from the cursor up to the NUL that the loader puts behind the script. The first line
  // found there must be the statement below *start, so the cursor has moved past the label line.
  const std::string rest(e.script.buffer.data() + e.script.cursor);
  EXPECT_EQ(rest.substr(0, rest.find('\n')), ";first statement");
}

// The define block is valid, so the run gets as far as the jump to *start and fails there; *Begin
// is the only other label.
TEST(GameReset, MissingStartLabel) {
  GameFolder game;
  game.script("*define\ngame\n*Begin\nend\n");
  InProcessRun run = RunInProcess(game);
  const auto box = ErrorBox(run);
  EXPECT_EQ(box.caption, Sjis("ラベルエラー"));
  EXPECT_EQ(ErrorText(box.text), Sjis("ラベル*startは存在しません"));
}

// Number 10 lies below the 200 boundary and number 300 above it. The script touches neither, so
// the values after the run show that the loop resets before it runs.
TEST(RunGameLoop, ResetsThenRunsFromStart) {
  GameFolder game;
  game.script(kMinimalScript);
  FolderEngine f(game);
  Engine& e = *f.engine;
  ASSERT_TRUE(PrepareRun(e));
  e.vars.numbers[10] = 1;
  e.vars.numbers[300] = 2;
  RunGameLoop(e);
  EXPECT_TRUE(e.window.destroyed);
  EXPECT_EQ(e.window.endReason, EndReason::End);
  EXPECT_EQ(e.vars.numbers[10], 0);
  EXPECT_EQ(e.vars.numbers[300], 2);
}

// Calls PrepareRun twice on one engine. The second call, with restartFlag set, must drop the state
// planted in between, read the edited file from disk and rebuild the labels and the screen from
// it.
TEST(PrepareRun, RestartReloadsAndClearsWhatARestartClears) {
  GameFolder game;
  game.script("*define\nversionstr \"one\",\"\"\ngame\n*start\n*old\nend\n");
  FolderEngine f(game);
  Engine& e = *f.engine;
  ASSERT_TRUE(PrepareRun(e));
  EXPECT_EQ(e.menu.versionText1, "one");
  EXPECT_EQ(e.life.defineEnded, 1);

  // What the run leaves behind, then a restart request and an edited script.
  e.life.restartFlag = 1;
  e.vars.numberAliases["n"] = 1;
  e.vars.stringAliases["s"] = "x";
  e.vars.arrays.push_back(ArrayRecord{});
  e.vars.limits[5] = IntLimit{0, 10};
  e.vars.limitedCount = 1;
  e.vars.numbers[3] = 3;
  e.music.cdTrack = 4;
  // The edit can be told apart in three ways: the version text, *new in place of *old, and a first
  // line that makes the screen 800 wide.
  game.script(";mode800\n*define\nversionstr \"two\",\"\"\ngame\n*start\n*new\nend\n");

  ASSERT_TRUE(PrepareRun(e));
  EXPECT_EQ(e.life.restartFlag, 0);
  EXPECT_EQ(e.menu.versionText1, "two");
  EXPECT_TRUE(e.vars.numberAliases.empty());
  EXPECT_TRUE(e.vars.stringAliases.empty());
  EXPECT_TRUE(e.vars.arrays.empty());
  // The 0 to 10 limit stored for variable 5 is gone; a cleared record has a maximum of -1, not 0.
  EXPECT_EQ(e.vars.limits[5].maximum, -1);
  EXPECT_EQ(e.vars.limitedCount, 0);
  EXPECT_EQ(e.vars.numbers[3], 0);
  EXPECT_EQ(e.music.cdTrack, -1);
  // The label index must be rebuilt, not added to: a leftover "old" would point into text that is
  // no longer loaded.
  EXPECT_EQ(e.script.labelIndex.count("old"), 0u);
  EXPECT_EQ(e.script.labelIndex.count("new"), 1u);
  EXPECT_EQ(e.window.screenWidth, 800);
  EXPECT_EQ(e.screen.display.bitmap.width, 800);
}

// bg is refused before game, so the define block fails. PrepareRun has to let the ScriptError out
// to its caller; a normal return counts as a failure here.
TEST(PrepareRun, ErrorsInTheDefineBlockPropagate) {
  GameFolder game;
  game.script("*define\nbg black,1\ngame\n");
  FolderEngine f(game);
  try {
    PrepareRun(*f.engine);
    ADD_FAILURE() << "no error";
  } catch (const ScriptError& error) {
    EXPECT_EQ(ErrorText(error), Sjis("不正な命令\"bg\"です。"));
  }
}

// Stands in for the restart command: edits the script on disk, then asks for the restart.
void RestartWithEditedScript(Engine& engine) {
  // The file name is appended straight to gameFolder, which therefore has to end in a separator.
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the restart is asked for.
  std::ofstream(engine.life.gameFolder + "0.txt", std::ios::binary | std::ios::trunc)
      << ";mode800\n*define\nversionstr \"two\",\"\"\ngame\n*start\nend\n";
  engine.life.restartFlag = 1;
}

// The first pass reaches definereset, which rewrites the script and sets the flag. The new script
// no longer contains that command, so the second pass runs to end and RunEngine returns instead of
// restarting again.
TEST(EngineBody, RestartFlagReloadsTheScriptFromDisk) {
  GameFolder game;
  game.script("*define\nversionstr \"one\",\"\"\ngame\n*start\ndefinereset\n");
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr});
  Engine engine(platform);
  engine.life.gameFolder = game.path();
  BindCommand(engine.commands, "definereset", RestartWithEditedScript);
  EXPECT_EQ(RunEngine(engine), EndReason::End);
  EXPECT_TRUE(platform.boxes().empty());
  EXPECT_EQ(engine.menu.versionText1, "two");  // the edited define block ran
  EXPECT_EQ(platform.windowPicture().width, 800);
}

// The first run has already ended when the second begins, yet the second is refused: what counts
// is that the first engine object still exists.
TEST(StartUp, SecondInstanceIsRefused) {
  GameFolder game;
  game.script(kMinimalScript);
  InProcessRun first = RunInProcess(game);  // holds the instance lock while it exists
  ASSERT_EQ(first.reason, EndReason::End);

  GameFolder other;
  // This script would fail on nosuch if it were run. Getting the start-up box instead shows that
  // the instance check comes before any loading.
  other.script("*define\nnosuch\n");
  InProcessRun second = RunInProcess(other);
  EXPECT_EQ(second.reason, EndReason::AlreadyRunning);
  ASSERT_EQ(second.platform->boxes().size(), 1u);
  EXPECT_EQ(second.platform->boxes()[0].caption, Sjis("起動エラー"));
  EXPECT_EQ(second.platform->boxes()[0].text, Sjis("同時に二つ実行しないでください"));
  EXPECT_FALSE(second.platform->windowShown());
  EXPECT_TRUE(second.engine->script.buffer.empty());  // nothing was loaded
  EXPECT_TRUE(first.platform->boxes().empty());       // the first is not disturbed

  // Each engine goes before the platform it was built on. Both runs are released, so that the
  // third one meets no holder of the lock.
  for (InProcessRun* run : {&first, &second}) {
    run->engine.reset();
    run->platform.reset();
  }
  InProcessRun third = RunInProcess(game);  // the lock went with the first engine
  EXPECT_EQ(third.reason, EndReason::End);
}

// The table pins down the match: a line counts when it begins with cdfadeoff in lower case, even
// with "=1" behind it or on a later line. A leading blank, capitals, a missing letter or a prefix
// make it not count.
TEST(StartUp, ConfigFileSwitchesTheCdFadeOff) {
  struct Case {
    const char* config;  // nullptr: no config.txt
    bool fadeOff;
  };
  const Case cases[] = {
      {nullptr, false},        {"", false},
      {"cdfadeoff\n", true},   {"cdfadeoff", true},
      {"cdfadeoff=1\n", true}, {"; settings\r\ncdfadeoff\r\n", true},
      {" cdfadeoff\n", false}, {"CDFADEOFF\n", false},
      {"cdfadeof\n", false},   {"nocdfadeoff\n", false},
  };
  for (const Case& c : cases) {
    GameFolder game;
    game.script(kMinimalScript);
    // A null entry leaves the file out, while "" writes an empty one, so the two are separate
    // cases.
    if (c.config) game.write("config.txt", c.config);
    InProcessRun run = RunInProcess(game);
    EXPECT_EQ(run.reason, EndReason::End) << (c.config ? c.config : "(none)");
    EXPECT_TRUE(run.platform->boxes().empty());
    EXPECT_EQ(run.engine->life.cdFadeOff, c.fadeOff) << (c.config ? c.config : "(none)");
  }
}

// The marker is written empty, so its presence alone must switch debug mode on. Its name is
// matched without regard to case, but debug.315 is a different name and does nothing.
TEST(StartUp, DebugMarkerFile) {
  struct Case {
    const char* file;  // nullptr: none
    bool debug;
  };
  const Case cases[] = {{nullptr, false}, {"debug.314", true}, {"DEBUG.314", true}, {"debug.315", false}};
  for (const Case& c : cases) {
    GameFolder game;
    game.script(kMinimalScript);
    if (c.file) game.write(c.file, "");
    InProcessRun run = RunInProcess(game);
    EXPECT_EQ(run.reason, EndReason::End);
    EXPECT_TRUE(run.platform->boxes().empty());  // a missing file is not reported
    EXPECT_EQ(run.engine->life.debugMode, c.debug) << (c.file ? c.file : "(none)");
  }
}

TEST(StartUp, MinimalGameRunsAndShowsTheWindow) {
  GameFolder game;
  game.script(kMinimalScript);
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End);
  EXPECT_TRUE(run.platform->boxes().empty());
  EXPECT_TRUE(run.platform->windowShown());
  EXPECT_EQ(run.platform->windowPicture().width, 640);
  EXPECT_EQ(run.platform->windowPicture().height, 480);
  // A lower bound and not an equality, because the rest of the run may move the clock on as well.
  EXPECT_GE(run.platform->now(), 500u);  // the start-up pause before the game
}

// Bad scripts end with their script error and a clean shutdown.
TEST(BadInput, EndsInTheScriptError) {
  struct Case {
    const char* name;
    // A std::string and not a C string, so that a case can hold a NUL byte and carry its own
    // length.
    std::string bytes;
    const char* caption;
    const char* message;
  };
  std::string labels;
  for (int i = 0; i < 6000; ++i) labels += "*label" + std::to_string(i) + "\n";
  // The NUL case gives its length, 14, because a plain literal would stop at the NUL: 8 bytes for
  // "*define\n", the NUL, and 5 for "game\n". The over-long case has 0x500001 bytes for a buffer
  // of 0x500000. Ctrl-Z cuts its file at the first byte, which leaves the same error as the empty
  // script.
  const Case cases[] = {
      {"empty", "", "ラベルエラー", "ラベル*defineは存在しません"},
      {"only Ctrl-Z", "\x1A*define\ngame\n", "ラベルエラー", "ラベル*defineは存在しません"},
      {"lead byte at the end", "*define\ngame\n*start\n\x82", "スクリプトエラー",
       "ファイルの終端に達しました。"},
      {"lead byte at a line end", "*define\ngame\n*start\n\x82\n;", "スクリプトエラー",
       "ファイルの終端に達しました。"},
      {"lead byte ends a string", "*define\nversionstr \"\x82", "構文エラー", "文字列中に改行が有ります。"},
      {"lead byte ends a name", "*define\ngam\x82", "構文エラー", "不正な命令\"gam\"です。"},
      {"NUL in the define block", std::string("*define\n\0game\n", 14), "スクリプトエラー",
       "ファイルの終端に達しました。"},
      {"longer than the buffer", std::string(0x500001, ';'), "エラー", "シナリオが長すぎます。"},
      {"full of labels", labels, "エラー", "ラベルが5000を超えました。"},
      {"deeply nested references", "*define\ngame\n*start\n" + std::string(100000, '%') + "0\n", "構文エラー",
       "パラメータの入れ子が深すぎます。"},
  };
  for (const Case& c : cases) {
    GameFolder game;
    // Written raw: game.script would convert the text from UTF-8 to CP932 and change the stray
    // lead bytes under test.
    game.write("0.txt", c.bytes);
    InProcessRun run = RunInProcess(game);
    const auto box = ErrorBox(run);
    EXPECT_EQ(box.caption, Sjis(c.caption)) << c.name;
    EXPECT_EQ(ErrorText(box.text), Sjis(c.message)) << c.name;
  }
}

// The folder has a file, but under none of the names the loader looks for. The script is then
// empty, and the error is the one an empty 0.txt gives.
TEST(BadInput, NoScriptSourceAtAll) {
  GameFolder game;
  game.write("readme.txt", "no script here");
  InProcessRun run = RunInProcess(game);
  const auto box = ErrorBox(run);
  EXPECT_EQ(box.caption, Sjis("ラベルエラー"));
  EXPECT_EQ(ErrorText(box.text), Sjis("ラベル*defineは存在しません"));
}

// No particular message can be expected of random bytes, so the test asks for an error end,
// exactly one box, and a caption from the known set.
TEST(BadInput, RandomBytesEndInAScriptError) {
  const std::set<std::string> captions = {
      Sjis("エラー"),       Sjis("構文エラー"),         Sjis("実行時エラー"),
      Sjis("命令エラー"),   Sjis("定義ブロックエラー"), Sjis("スクリプトエラー"),
      Sjis("ラベルエラー"), Sjis("スタックエラー")};
  // A wait marker among the bytes waits for a click (an '@' or '\\' is one at
  // every character position): every wait gets a click, so that the bytes run on.
  std::string clicks;
  for (int i = 0; i < 400; ++i) clicks += "wait click 10 10\n";
  // The seed is fixed and the sequence of mt19937 is set by the standard, so a failing round comes
  // back with the same bytes on the next run.
  std::mt19937 random(20240601);
  for (int round = 0; round < 40; ++round) {
    // The length grows with the round, from 2000 bytes in round 0 to 3950 in round 39.
    std::string bytes(2000 + round * 50, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    // Half of the rounds get a valid define block, so that the bytes run in run mode.
    if (round % 2) bytes = "*define\ngame\n*start\n" + bytes;
    for (const char* name : {"0.txt", "orvtext.dat"}) {
      GameFolder game;
      game.write(name, bytes);
      InProcessRun run = RunInProcess(game, clicks);
      EXPECT_EQ(run.reason, EndReason::Error) << "round " << round << " " << name;
      ASSERT_EQ(run.platform->boxes().size(), 1u) << "round " << round << " " << name;
      EXPECT_EQ(captions.count(run.platform->boxes()[0].caption), 1u)
          << "round " << round << " " << Utf8(run.platform->boxes()[0].caption);
    }
  }
}

// A line far longer than the window is laid out row by row until the window
// is full; the next row is the row-overflow error, not a crash.
TEST(BadInput, VeryLongTextLineIsShown) {
  std::string line;
  // Each character becomes two bytes in CP932, so the line takes 10000 bytes in the script file.
  for (int i = 0; i < 5000; ++i) line += "あ";
  GameFolder game;
  game.script("*define\ngame\n*start\n" + line + "%0\nend\n");
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::Error);
  const HeadlessPlatform::BoxRecord box = ErrorBox(run);
  EXPECT_EQ(box.caption, Sjis("エラー"));
  EXPECT_EQ(ErrorText(box.text), Sjis("文字が枠をはみ出してしまいました。"));
}

}  // namespace
