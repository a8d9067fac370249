// Save points: where a save stands in the script (line and statement index),
// the trailer written once per save point, saveoff, and loading a slot that
// is missing or that the script no longer fits.
#include <gtest/gtest.h>

#include <map>

#include "core/engine.h"
#include "persist/save_state.h"
#include "tests/persist/save_fixture.h"
#include "tests/support/archive_fixture.h"
#include "text/text_display.h"

namespace {

std::string RowOf(const std::string& file, const std::string& name, size_t arrays = 0) {
  for (const SaveRow& row : SplitSaveRows(file, arrays))
    if (row.name == name) return row.bytes;
  return "<missing>";
}

std::string Int(int32_t v) { return SaveFileBuilder{}.i(v).bytes; }

TEST(SavePoint, LineAndStatementIndexOfAnOffset) {
  const std::string script = "a\nbg x:wait 1:text\n\nzz";
  struct Case {
    size_t offset;
    int32_t line, statement;
  };
  const size_t text = script.find("text"), secondColon = text - 1, lineEnd = script.find('\n', 2);
  for (const Case& c : {Case{0, 0, 0}, Case{2, 1, 0}, Case{text, 1, 2}, Case{secondColon, 1, 2},
                        Case{lineEnd, 1, 0}, Case{lineEnd + 1, 2, 0}, Case{script.size(), 3, 0}}) {
    const SavePoint p = SavePointOf(script, int32_t(c.offset));
    EXPECT_EQ(p.line, c.line) << c.offset;
    EXPECT_EQ(p.statement, c.statement) << c.offset;
  }
}

TEST(SavePoint, FindsTheStatementOrReportsThatTheScriptHasNone) {
  const std::string script = "a\nbg x:wait 1:text\n\nzz";
  struct Case {
    SavePoint point;
    int32_t offset; // -1: no such place
  };
  const int32_t text = int32_t(script.find("text"));
  for (const Case& c :
       {Case{{0, 0}, 0}, Case{{1, 0}, 2}, Case{{1, 2}, text}, Case{{3, 0}, int32_t(script.find("zz"))},
        Case{{1, 3}, -1}, Case{{2, 1}, -1}, Case{{4, 0}, -1}, Case{{-1, 0}, -1}, Case{{0, -2}, -1}}) {
    EXPECT_EQ(FindSavePoint(script, c.point), c.offset) << c.point.line << "," << c.point.statement;
  }
  // A save point on a newline comes back at the start of its own line.
  const int32_t lineEnd = int32_t(script.find('\n', 2));
  EXPECT_EQ(FindSavePoint(script, SavePointOf(script, lineEnd)), 2);
}

// Text shown after two statements of a line: a save made while it is on the
// page stands at the text (statement 2), and a load shows it again from there
// without running the line's first statements.
TEST(SavePoint, MidLineSaveResumesAtTheText) {
  GameFolder game;
  game.script("*define\ngame\n*start\nadd %4001,1:wait 10:あいう@\nsavegame 1\n"
              "if %4000 == 1 goto *done\nmov %4000,1\nloadgame 1\n*done\nend\n");
  const InProcessRun run = RunWithHooks(game, {}, "wait click 10 10\nwait click 10 10\nwait click 10 10\n");
  ASSERT_EQ(run.reason, EndReason::End) << (run.boxes().empty() ? "" : run.boxes()[0].second);
  const std::string file = game.read("save1.dat");
  EXPECT_EQ(RowOf(file, "line index"), Int(3));
  EXPECT_EQ(RowOf(file, "statement index"), Int(2));
  EXPECT_EQ(run.engine->vars.numbers[4001], 1); // the line's first statement ran once
}

// Statements that only compute leave the state block to the next pass; the
// last save point before the text still holds the values of that moment.
TEST(SavePoint, ComputingStatementsBeforeTextKeepTheirValues) {
  GameFolder game;
  game.script("*define\ngame\n*start\nmov %5,1:mov %6,%5\nfor %7=1 to 3:add %5,%7:next\nあいう@\n"
              "mov %5,100\nsavegame 1\nend\n");
  const InProcessRun run = RunWithHooks(game, {}, "wait click 10 10\n");
  ASSERT_EQ(run.reason, EndReason::End);
  const std::string file = game.read("save1.dat");
  EXPECT_EQ(RowOf(file, "%5"), Int(7));
  EXPECT_EQ(RowOf(file, "%6"), Int(1));
  EXPECT_EQ(RowOf(file, "%7"), Int(4));
  EXPECT_EQ(RowOf(file, "line index"), Int(5));
  EXPECT_EQ(RowOf(file, "statement index"), Int(0));
}

// Between two save points a save writes the same bytes, however the lookback
// and the variables changed meanwhile; the next save point takes them.
TEST(SaveTrailer, TwoSavesWithoutASavePointAreTheSameFile) {
  GameFolder game;
  game.script("*define\ngame\n*start\nmov %5,1\ntesthook1\nend\n");
  const InProcessRun run = RunWithHooks(game, {[](Engine& e) {
                                          ASSERT_TRUE(SaveGame(e, 1));
                                          const uint8_t more[4] = {0x82, 0xa0, 0x82, 0xa2};
                                          AppendLookbackBytes(e.textDisplay.lookback, more, 4);
                                          e.vars.numbers[5] = 2;
                                          ASSERT_TRUE(SaveGame(e, 2));
                                          TakeSnapshot(e);
                                          ASSERT_TRUE(SaveGame(e, 3));
                                        }});
  ASSERT_EQ(run.reason, EndReason::End);
  const std::string first = game.read("save1.dat");
  EXPECT_EQ(first, game.read("save2.dat"));
  const std::string third = game.read("save3.dat");
  EXPECT_EQ(RowOf(first, "%5"), Int(1));
  EXPECT_EQ(RowOf(third, "%5"), Int(2));
  EXPECT_NE(RowOf(first, "lookback text"), RowOf(third, "lookback text"));
}

// saveoff keeps the save point where it was: saves made after it restore the
// page before it.
TEST(SaveOnOff, SavesAfterSaveoffRestoreTheLastPageBeforeIt) {
  GameFolder game;
  game.script(
      "*define\ngame\n*start\nmov %5,1\nsaveoff\nmov %5,2\nsavegame 1\nsaveon\nmov %5,3\nsavegame 2\nend\n");
  const InProcessRun run = RunWithHooks(game, {});
  ASSERT_EQ(run.reason, EndReason::End);
  const std::string off = game.read("save1.dat"), on = game.read("save2.dat");
  EXPECT_EQ(RowOf(off, "%5"), Int(1));
  EXPECT_EQ(RowOf(off, "line index"), Int(4)); // the saveoff statement
  EXPECT_EQ(RowOf(on, "%5"), Int(3));
  EXPECT_EQ(RowOf(on, "line index"), Int(9));
}

// A missing slot changes nothing but the flag that ends the current wait.
TEST(LoadGameCommand, MissingSlotOnlySetsJustLoaded) {
  GameFolder game;
  game.script("*define\ngame\n*start\nbg white,1\nmov %5,7\nloadgame 4\ntesthook1\nmov %6,1\nend\n");
  static bool justLoaded = false;
  static uint8_t pixel = 0;
  const InProcessRun run = RunWithHooks(game, {[](Engine& e) {
                                          justLoaded = e.saves.justLoaded;
                                          pixel = RowOf(e.screen.display.bitmap, 0)[0];
                                        }});
  ASSERT_EQ(run.reason, EndReason::End);
  EXPECT_TRUE(justLoaded);
  EXPECT_EQ(pixel, 0xFF);
  EXPECT_EQ(run.engine->vars.numbers[5], 7);
  EXPECT_EQ(run.engine->vars.numbers[6], 1);
  EXPECT_FALSE(game.exists("save4.dat"));
}

// A load that finds no file asks for the trailer anew; the save after it
// still holds one trailer, in its place.
TEST(LoadGameCommand, SaveAfterAMissingSlotHasOneTrailer) {
  GameFolder game;
  game.script("*define\ngame\n*start\nあ@\nsavegame 1\nloadgame 7\nsavegame 2\nend\n");
  const InProcessRun run = RunWithHooks(game, {}, "wait click 10 10\n");
  ASSERT_EQ(run.reason, EndReason::End);
  const std::string first = game.read("save1.dat");
  EXPECT_EQ(game.read("save2.dat"), first);
  EXPECT_EQ(SplitSaveRows(first, 0).back().name, "statement index");
}

// The cursors of a game reset are saved as two empty tags; once one is set,
// both tags are saved, so that loading keeps the other one too.
TEST(SaveTags, DefaultClickCursorsAreSavedAsEmptyTags) {
  GameFolder game;
  game.write("c1.bmp", MakeBmp24(4, 4, [](int, int) { return 0xFFFFFFu; }));
  game.script("*define\ngame\n*start\nsavegame 1\nsetcursor 1,\"c1.bmp\",0,0\nsavegame 2\nend\n");
  const InProcessRun run = RunWithHooks(game, {});
  ASSERT_EQ(run.reason, EndReason::End) << (run.boxes().empty() ? "" : run.boxes()[0].second);
  const std::string first = game.read("save1.dat"), second = game.read("save2.dat");
  EXPECT_EQ(RowOf(first, "cursor 0 tag"), std::string(1, '\0'));
  EXPECT_EQ(RowOf(first, "cursor 1 tag"), std::string(1, '\0'));
  EXPECT_EQ(RowOf(second, "cursor 0 tag"), std::string(":l/3,160,2;cursor0.bmp") + '\0');
  EXPECT_EQ(RowOf(second, "cursor 1 tag"), std::string("c1.bmp") + '\0');
}

// Loading after the script changed: lines inserted above the save point leave
// it at its old line number; a script shorter than that is a damaged save.
TEST(LoadGameCommand, ScriptChangedSinceTheSave) {
  GameFolder game;
  game.script("*define\ngame\n*start\nmov %5,1\n\n\nsavegame 1\nend\n");
  ASSERT_EQ(RunWithHooks(game, {}).reason, EndReason::End);
  // Line 6 is now "mov %6,4": the load resumes there.
  game.script("*define\ngame\n*start\nloadgame 1\n\n\nmov %6,4\nend\n");
  {
    const InProcessRun moved = RunWithHooks(game, {}); // its engine holds the game's lock until it goes
    ASSERT_EQ(moved.reason, EndReason::End);
    EXPECT_EQ(moved.engine->vars.numbers[5], 1);
    EXPECT_EQ(moved.engine->vars.numbers[6], 4);
  }
  game.script("*define\ngame\n*start\nloadgame 1\n");
  const InProcessRun shorter = RunWithHooks(game, {});
  const auto boxes = shorter.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "エラー");
  EXPECT_EQ(ErrorText(boxes[0].second), "セーブデータが壊れています。");
}

} // namespace
