// Read marks: the interpreter marks what it passes and the skip mode stops at
// unread statements; the marks reach "kidoku.dat" and come back next run, so
// the skip item skips what the player has seen and stops where the new text starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine.h"
#include "core/interpreter.h"
#include "persist/persistence.h"
#include "persist/read_marks.h"
#include "tests/support/game_fixture.h"

namespace {

// The skip state through interpreter steps: where the skip mode goes off, for
// each rule and with or without marks.
TEST(SkipAtUnread, StopsAtTheFirstUnreadStatementOnlyWhenTheRuleAndTheMarksSaySo) {
  const std::string script = "mov %0,1\nmov %1,2\nmov %2,3\nmov %3,4\nmov %4,5\nmov %5,6\nend\n";
  const int32_t unread = static_cast<int32_t>(script.find("mov %3"));
  struct Case {
    const char* what;
    bool rule;
    bool marks;
    int32_t stopsAt; // -1: skipping goes on to the end
  };
  const std::vector<Case> cases = {
      {"rule on, marks", true, true, unread},
      {"rule off", false, true, -1},
      {"no marks", true, false, -1},
  };
  for (const Case& c : cases) {
    ScriptHarness h(script, false);
    Engine& e = *h.engine;
    if (c.marks) {
      // Everything before "mov %3" has been read, nothing after it.
      e.readMarks.bits.assign(script.size() / 8, 0);
      for (int32_t p = 0; p < unread; ++p)
        e.readMarks.bits[p / 8] |= static_cast<uint8_t>(1u << (p % 8));
    }
    e.readMarks.skipStopsAtUnread = c.rule;
    e.modes.skipMode = true;
    e.interp.mode = RunMode::Run;
    int32_t stoppedAt = -1;
    while (true) {
      const int32_t before = e.script.cursor;
      const bool more = InterpreterStep(e);
      if (stoppedAt < 0 && !e.modes.skipMode) stoppedAt = before;
      if (!more) break;
    }
    EXPECT_EQ(stoppedAt, c.stopsAt) << c.what;
    if (c.marks) {
      // Passing the text marked it, whatever the skip did.
      const size_t last = script.find("end");
      EXPECT_TRUE(e.readMarks.bits[last / 8] & (1u << (last % 8))) << c.what;
    }
  }
}

// A statement past the bitmap (the last length % 8 bytes of the script) counts as unread.
TEST(SkipAtUnread, APositionBeyondTheMarksIsUnread) {
  ScriptHarness h("mov %0,1\nend\n", false); // 14 bytes: one byte of marks
  Engine& e = *h.engine;
  e.readMarks.bits.assign(1, 0xFF);
  e.modes.skipMode = true;
  MarkReadPosition(e, 7);
  EXPECT_TRUE(e.modes.skipMode);
  MarkReadPosition(e, 9);
  EXPECT_FALSE(e.modes.skipMode);
  EXPECT_EQ(e.readMarks.bits, std::vector<uint8_t>{0xFF});
}

// A game whose second part is reached only in its second run (global 200).
// Each part times a skippable delay: it takes no time while skipping. The
// player chooses "skip" while the first wait runs.
const char kTwoPartGame[] = "*define\n"
                            "kidokuskip\n"
                            "globalon\n"
                            "%s"
                            "game\n"
                            "*start\n"
                            "%s"
                            "wait 2000\n"
                            "resettimer\n"
                            "delay 1000\n"
                            "gettimer %%1\n"
                            "if %%200 == 1 goto *partb\n"
                            "mov %%200,1\n"
                            "end\n"
                            "*partb\n"
                            "resettimer\n"
                            "delay 1000\n"
                            "gettimer %%2\n"
                            "end\n";

std::string TwoPartGame(const char* define = "", const char* start = "") {
  char text[1024];
  std::snprintf(text, sizeof text, kTwoPartGame, define, start);
  return text;
}

struct Timings {
  int32_t partA;
  int32_t partB;
};

Timings RunWithSkipChosen(GameFolder& game) {
  InProcessRun run = RunInProcess(game, "1000 menu 40006\n");
  EXPECT_EQ(run.reason, EndReason::End);
  return Timings{run.engine->vars.numbers[1], run.engine->vars.numbers[2]};
}

TEST(SkipAtUnread, TheSkipItemSkipsTextReadInAnEarlierRunAndStopsAtNewText) {
  GameFolder game;
  game.script(TwoPartGame());
  // First run: nothing has been read, so the item does nothing and the delay runs.
  Timings first = RunWithSkipChosen(game);
  EXPECT_GE(first.partA, 1000);
  ASSERT_TRUE(game.exists("kidoku.dat"));

  // Second run: the first part is read and skipped; the second is new and stops the skip.
  Timings second = RunWithSkipChosen(game);
  EXPECT_LT(second.partA, 100);
  EXPECT_GE(second.partB, 1000);

  // Third run: both parts are read.
  Timings third = RunWithSkipChosen(game);
  EXPECT_LT(third.partA, 100);
  EXPECT_LT(third.partB, 100);
}

// `kidokumode 0`, in the define block or while the game runs, lets the skip item skip unread text.
TEST(SkipAtUnread, KidokumodeZeroSkipsUnreadTextToo) {
  struct Case {
    const char* define;
    const char* start;
  };
  for (const Case& c : {Case{"kidokumode 0\n", ""}, Case{"", "kidokumode 0\n"}}) {
    GameFolder game;
    game.script(TwoPartGame(c.define, c.start));
    Timings first = RunWithSkipChosen(game);
    EXPECT_LT(first.partA, 100) << c.define << c.start;
  }
  // kidokumode 1 after 0 brings the stop back.
  GameFolder game;
  game.script(TwoPartGame("kidokumode 0\n", "kidokumode 1\n"));
  EXPECT_GE(RunWithSkipChosen(game).partA, 1000);
}

// A game's own menu with the rule's items shows what `kidokumode` chose.
TEST(SkipAtUnread, KidokumodeSetsTheChecksOfACustomMenu) {
  GameFolder game;
  game.script(
      "*define\nresetmenu\ninsertmenu \"off\",\"kidokuoff\"\ninsertmenu \"on\",\"kidokuon\"\ngame\n*start\n"
      "kidokumode 0\nend\n");
  InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End) << (run.boxes().empty() ? "" : run.boxes()[0].second);
  const MenuBar& bar = run.platform->menuBar();
  ASSERT_NE(FindMenuCommand(bar, kMenuKidokuOff), nullptr);
  EXPECT_TRUE(FindMenuCommand(bar, kMenuKidokuOff)->checked);
  EXPECT_FALSE(FindMenuCommand(bar, kMenuKidokuOn)->checked);
  EXPECT_FALSE(run.engine->readMarks.skipStopsAtUnread);
}

TEST(ReadMarksFile, IsWrittenOnlyWithKidokuskipAndHoldsTheMarks) {
  GameFolder plain;
  plain.script("*define\nkidokumode 1\ngame\n*start\nend\n");
  ASSERT_EQ(RunInProcess(plain).reason, EndReason::End);
  EXPECT_FALSE(plain.exists("kidoku.dat"));

  GameFolder game;
  const std::string script = "*define\nkidokuskip\ngame\n*start\nmov %0,1\nend\n*unread\nend\n";
  game.script(script);
  ASSERT_EQ(RunInProcess(game).reason, EndReason::End);
  const std::string marks = game.read("kidoku.dat");
  ASSERT_EQ(marks.size(), script.size() / 8);
  auto marked = [&](size_t p) { return (static_cast<uint8_t>(marks[p / 8]) >> (p % 8)) & 1; };
  EXPECT_TRUE(marked(script.find("game")));
  EXPECT_TRUE(marked(script.find("mov")));
  EXPECT_FALSE(marked(script.find("*unread")));
}

} // namespace
