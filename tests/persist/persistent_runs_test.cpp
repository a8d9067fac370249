// Runs of a game one after the other on one folder: global variables, logs
// and the player's settings written by one run and found by the next; files
// that cannot be written; a define block that fails; the once-a-wait flush.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "core/engine.h"
#include "persist/env_data.h"
#include "persist/log_files.h"
#include "persist/persistence.h"
#include "platform/headless/input_script.h"
#include "tests/support/game_fixture.h"
#include "text/text_display.h"

namespace {

// The orvn program twice on one folder: what the first run's globals were is
// what the second run's dump shows; locals are gone. Without `globalon` the
// file is never written, but one that exists is read.
TEST(GlobalVariables, SurviveToTheNextRunOfTheProgramOnlyWithGlobalon) {
  const std::string setter = "mov %200,7\nmov $201,\"route\"\nmov %4095,-3\nmov %5,1\n";
  struct Case {
    const char* define;
    bool kept;
  };
  for (const Case& c : {Case{"globalon\n", true}, Case{"", false}}) {
    GameFolder game, out;
    game.script(std::string("*define\n") + c.define + "game\n*start\nif %200 == 7 goto *again\n" + setter +
                "end\n*again\nmov %6,1\nend\n");
    ProgramRun first = RunProgram({"--headless", "--dump", out.path() + "first.txt", game.path()});
    ASSERT_EQ(first.exitStatus, 0) << first.err;
    ProgramRun second = RunProgram({"--headless", "--dump", out.path() + "second.txt", game.path()});
    ASSERT_EQ(second.exitStatus, 0) << second.err;
    const std::string firstDump = out.read("first.txt"), secondDump = out.read("second.txt");
    EXPECT_EQ(firstDump, "%5=1\n%200=7\n%4095=-3\n$201=\"route\"\nend=end\n");
    EXPECT_EQ(game.exists("gloval.sav"), c.kept) << c.define;
    if (c.kept)
      EXPECT_EQ(secondDump, "%6=1\n%200=7\n%4095=-3\n$201=\"route\"\nend=end\n");
    else
      EXPECT_EQ(secondDump, firstDump);
  }
}

TEST(GlobalVariables, AnExistingFileIsReadWithoutGlobalonAndLeftAsItIs) {
  GameFolder game;
  std::string image(5 * 3896, '\0');
  image[0] = 9; // %200 = 9
  game.write("gloval.sav", image);
  game.script("*define\ngame\n*start\nmov %200,1\nend\n");
  InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End);
  // It was 9 when the game started; the run changed it but wrote nothing.
  EXPECT_EQ(run.engine->vars.numbers[200], 1);
  EXPECT_EQ(game.read("gloval.sav"), image);
  run.engine.reset(); // the engine holds the instance lock
  game.script("*define\ngame\n*start\nmov %0,%200\nend\n");
  EXPECT_EQ(RunInProcess(game).engine->vars.numbers[0], 9);
}

// The label log and the file log switched on: the next run's conditions see
// what the first run passed; without the switches nothing is kept.
TEST(Logs, LabelsPassedInOneRunAreKnownInTheNext) {
  const std::string game1 = "game\n*start\nmov $0,[*seen]\"yes\"\"no\"\ngoto *seen\n*seen\nend\n";
  struct Case {
    const char* define;
    const char* second;
  };
  for (const Case& c : {Case{"labellog\n", "yes"}, Case{"", "no"}}) {
    GameFolder game;
    game.script(std::string("*define\n") + c.define + game1);
    InProcessRun first = RunInProcess(game);
    ASSERT_EQ(first.reason, EndReason::End);
    EXPECT_EQ(first.engine->vars.strings[0], "no");
    EXPECT_EQ(game.exists("Orvnllog.dat"), std::string(c.define) == "labellog\n");
    first.engine.reset(); // the engine holds the instance lock
    InProcessRun second = RunInProcess(game);
    EXPECT_EQ(second.engine->vars.strings[0], c.second) << c.define;
  }
}

TEST(Logs, TheFileLogComesBackFromItsFile) {
  GameFolder game;
  NameLog seen;
  AddToList(seen, "cg/ev01.bmp");
  game.write("Orvnflog.dat", LogFileImage(seen));
  game.script("*define\nfilelog\ngame\n*start\nmov $0,(\"CG\\ev01.bmp\")\"yes\"\"no\"\n"
              "mov $1,(\"cg/ev02.bmp\")\"yes\"\"no\"\nend\n");
  InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End);
  EXPECT_EQ(run.engine->vars.strings[0], "yes");
  EXPECT_EQ(run.engine->vars.strings[1], "no");
  // Written back with what the run added (its click cursors' names).
  NameLog back;
  ReadLogFileImage(game.read("Orvnflog.dat"), back);
  EXPECT_EQ(back.entries, run.engine->logs.fileLog.entries);
  EXPECT_TRUE(IsInList(back, "cg/ev01.bmp"));
}

// The player's menu choices of one run are the settings of the next.
TEST(PlayerSettings, MenuChoicesAreRestoredAtTheNextRun) {
  GameFolder game;
  game.script("*define\ndefvoicevol 70\ngame\n*start\nwait 1000\nend\n");
  InProcessRun first = RunInProcess(game, "700 menu 40007\n700 menu 40014\n700 menu 40018\n700 menu 40022\n");
  ASSERT_EQ(first.reason, EndReason::End);
  ASSERT_TRUE(game.exists("envdata"));
  first.engine.reset(); // the engine holds the instance lock

  // The define block sets other values; the stored ones replace them.
  game.script("*define\ndefvoicevol 20\nkidokumode 0\ngame\n*start\nend\n");
  InProcessRun second = RunInProcess(game);
  ASSERT_EQ(second.reason, EndReason::End);
  const Engine& e = *second.engine;
  EXPECT_TRUE(e.textSettings.pageMode);
  EXPECT_EQ(e.textSettings.menuSpeed, 0);
  EXPECT_FALSE(e.soundSettings.soundOn);
  EXPECT_FALSE(e.soundSettings.cdOn);
  EXPECT_EQ(e.volumes.voice, 30);
  EXPECT_TRUE(e.readMarks.skipStopsAtUnread);
  // The menu shows them: the commands were carried out, not just the fields set.
  const MenuBar& bar = second.platform->menuBar();
  for (int32_t command : {kMenuClickPage, kMenuTextSlow, kMenuSoundOff, kMenuCdOff})
    EXPECT_TRUE(FindMenuCommand(bar, command)->checked) << command;
  for (int32_t command : {kMenuClickDefault, kMenuTextNormal, kMenuSoundOn, kMenuCdOn})
    EXPECT_FALSE(FindMenuCommand(bar, command)->checked) << command;
}

TEST(PlayerSettings, StoredFullScreenFontAndSkipRuleAreTakenOver) {
  GameFolder game;
  EnvData stored;
  stored.fullScreen = 1;
  stored.font = Sjis("ＭＳ 明朝");
  stored.skipStopsAtUnread = 0;
  stored.cdDrive = "f:";
  game.write("envdata", EnvDataImage(stored));
  game.script("*define\ngame\n*start\nend\n");
  InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End);
  const Engine& e = *run.engine;
  EXPECT_EQ(e.window.displayMode, 1);
  EXPECT_EQ(Utf8(e.fonts.userFont), "ＭＳ 明朝");
  EXPECT_FALSE(e.readMarks.skipStopsAtUnread);
  EXPECT_EQ(e.soundSettings.cdDrive, "f:");
  // Written back unchanged at the end.
  EXPECT_EQ(game.read("envdata"), EnvDataImage(stored));
}

// A game's own menu: `game` posts its items as the define block left them;
// the stored settings come after and win, check marks included.
TEST(PlayerSettings, StoredSettingsWinInAGamesOwnMenu) {
  GameFolder game;
  EnvData stored;
  stored.skipStopsAtUnread = 1;
  stored.pageMode = 1;
  game.write("envdata", EnvDataImage(stored));
  game.script(
      "*define\nresetmenu\ninsertmenu \"page\",\"clickpage\"\ninsertmenu \"def\",\"clickdef\"\n"
      "insertmenu \"off\",\"kidokuoff\"\ninsertmenu \"on\",\"kidokuon\"\nkidokumode 0\ngame\n*start\nend\n");
  InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End);
  EXPECT_TRUE(run.engine->readMarks.skipStopsAtUnread);
  EXPECT_TRUE(run.engine->textSettings.pageMode);
  const MenuBar& bar = run.platform->menuBar();
  EXPECT_TRUE(FindMenuCommand(bar, kMenuKidokuOn)->checked);
  EXPECT_FALSE(FindMenuCommand(bar, kMenuKidokuOff)->checked);
  EXPECT_TRUE(FindMenuCommand(bar, kMenuClickPage)->checked);
  EXPECT_FALSE(FindMenuCommand(bar, kMenuClickDefault)->checked);
}

// An author's mistake in the define block ends the program before the logs
// and settings were read: the player's files stay as they were.
TEST(PlayerSettings, ADefineBlockThatFailsLeavesTheFilesAlone) {
  GameFolder game;
  EnvData stored;
  stored.menuSpeed = 2;
  stored.pageMode = 1;
  NameLog labels;
  AddToList(labels, "gallery1");
  game.write("envdata", EnvDataImage(stored));
  game.write("Orvnllog.dat", LogFileImage(labels));
  game.write("Orvnflog.dat", LogFileImage(labels));
  game.script("*define\nlabellog\nfilelog\nnosuchcommand\ngame\n*start\nend\n");
  InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::Error);
  EXPECT_EQ(game.read("envdata"), EnvDataImage(stored));
  EXPECT_EQ(game.read("Orvnllog.dat"), LogFileImage(labels));
  EXPECT_EQ(game.read("Orvnflog.dat"), LogFileImage(labels));
}

// A file that cannot be replaced (here a folder of that name) is skipped
// without a box; the others are written.
TEST(Flush, AFileThatCannotBeWrittenIsSkippedSilently) {
  GameFolder game;
  ASSERT_EQ(mkdir((game.path() + "envdata").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((game.path() + "kidoku.dat").c_str(), 0755), 0);
  game.script("*define\nglobalon\nkidokuskip\nlabellog\ngame\n*start\nmov %300,4\nend\n");
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End);
  EXPECT_TRUE(run.boxes().empty());
  EXPECT_EQ(game.read("gloval.sav").substr(500, 4), std::string("\x04\0\0\0", 4));
  EXPECT_TRUE(game.exists("Orvnllog.dat"));
}

// The waits' flush: nothing before the wait has lasted a second, then every
// file once, and not again in the same wait.
TEST(Flush, AWaitWritesOnceAfterASecond) {
  GameFolder game;
  FolderEngine f(game);
  Engine& e = *f.engine;
  e.persistenceSettings.globalsEnabled = true;
  e.persistenceSettings.logsAndSettingsLoaded = true;
  e.vars.numbers[200] = 1;
  WaitFlush flush = BeginWaitFlush(e);
  e.platform.sleep(1000);
  FlushAfterIdleSecond(e, flush);
  EXPECT_FALSE(game.exists("gloval.sav"));
  EXPECT_FALSE(game.exists("envdata"));
  e.platform.sleep(1);
  FlushAfterIdleSecond(e, flush);
  ASSERT_TRUE(game.exists("gloval.sav"));
  EXPECT_TRUE(game.exists("envdata"));
  EXPECT_EQ(game.read("gloval.sav")[0], 1);
  e.vars.numbers[200] = 2;
  e.platform.sleep(5000);
  FlushAfterIdleSecond(e, flush);
  EXPECT_EQ(game.read("gloval.sav")[0], 1);
  // The next wait writes again.
  WaitFlush next = BeginWaitFlush(e);
  e.platform.sleep(1500);
  FlushAfterIdleSecond(e, next);
  EXPECT_EQ(game.read("gloval.sav")[0], 2);
}

// The click wait of the text display: a click within a second writes
// nothing, a wait left alone longer writes every file once.
TEST(Flush, AClickWaitWritesOnlyWhenItLastsMoreThanASecond) {
  GameFolder game;
  FolderEngine f(game);
  Engine& e = *f.engine;
  e.persistenceSettings.globalsEnabled = true;
  e.persistenceSettings.logsAndSettingsLoaded = true;
  std::vector<InputEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript("500 click 10 10\n3000 click 10 10\n", events, error)) << error;
  f.platform.setInput(std::move(events));
  e.vars.numbers[200] = 1;
  ClickWait(e, kClickWait);
  EXPECT_LT(e.platform.now(), 1000u);
  EXPECT_FALSE(game.exists("gloval.sav"));
  EXPECT_FALSE(game.exists("envdata"));
  ClickWait(e, kClickWait);
  EXPECT_GE(e.platform.now(), 3000u);
  ASSERT_TRUE(game.exists("gloval.sav"));
  EXPECT_TRUE(game.exists("envdata"));
  EXPECT_EQ(game.read("gloval.sav")[0], 1);
}

} // namespace
