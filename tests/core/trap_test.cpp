// The click and timer traps: sequences of arming, stopping, resuming, clicks
// and deadlines, and where the script goes on.
#include <gtest/gtest.h>

#include "core/wait_core.h"
#include "tests/core/script_run.h"

namespace {

// Each game sets %1 where the trap must not have jumped yet, %2 at the label
// *hit, and %3 after the point where the trap should have jumped. The game
// starts after about 505 virtual ms; the waits are long enough that the
// timed input falls where the comment says.
struct TrapCase {
  // Printed with each failed expectation, since every row runs through the same loop and the row
  // would otherwise be unknown.
  const char* what;
  // Placed after *start, with the *hit block joined directly behind it. The text must therefore
  // finish with its own end, or a script that did not jump would fall into *hit and set %2 anyway.
  const char* start;
  // Timed input for the run, in virtual ms; an empty string means the player does nothing.
  const char* input;
  // Expected final values of %1, %2 and %3. There is no column for %4, because it has to stay 0 in
  // every row.
  int32_t v1, v2, v3;
};

// Timing example: with a start near 505, wait 2000 ends near 2505, so a click at 1500 falls inside
// it. In the row that resumes without a click, wait 500 ends near 1005 and the next wait near
// 3005, so the click at 2000 meets the trap that is armed again.
const TrapCase kCases[] = {
    {"a click during a wait springs the trap at the next command", "trap *hit\nwait 2000\nmov %3,1\nend\n",
     "1500 click 5 5", 0, 1, 0},
    {"no click: no jump", "trap *hit\nwait 2000\nmov %1,1\ntrap off\nend\n", "", 1, 0, 0},
    {"a click before the trap was armed does not spring it",
     "wait 2000\ntrap *hit\nwait 1000\nmov %1,1\ntrap off\nend\n", "1000 click 5 5", 1, 0, 0},
    {"a click while the game starts does not spring a trap armed later",
     "trap *hit\nmov %1,1\ntrap off\nend\n", "0 click 5 5", 1, 0, 0},
    {"a right click does not spring trap", "trap *hit\nwait 2000\nmov %1,1\ntrap off\nend\n",
     "1500 rclick 5 5", 1, 0, 0},
    {"a right click springs lr_trap", "lr_trap *hit\nwait 2000\nmov %3,1\nend\n", "1500 rclick 5 5", 0, 1, 0},
    {"Space springs it", "trap *hit\nwait 2000\nmov %3,1\nend\n", "1500 key space", 0, 1, 0},
    {"stop, click, resume: jumps at the resume",
     "trap *hit\ntrap stop\nwait 2000\nmov %1,1\ntrap resume\nmov %3,1\nend\n", "1500 click 5 5", 1, 1, 0},
    {"stop, no click, resume: no jump, armed again",
     "trap *hit\ntrap stop\nwait 500\ntrap resume\nmov %1,1\nwait 2000\nmov %3,1\nend\n", "2000 click 5 5", 1,
     1, 0},
    {"off: a click does nothing", "trap *hit\ntrap off\nwait 2000\nmov %1,1\nend\n", "1500 click 5 5", 1, 0,
     0},
    {"a timer trap silences the click trap and jumps at its deadline",
     "trap *other\ntimertrap *hit,3000\nwait 2000\nmov %1,1\nwait 2000\nmov %3,1\nend\n*other\nmov "
     "%4,1\nend\n",
     "1500 click 5 5", 1, 1, 0},
    {"a new trap silences the timer trap",
     "timertrap *other,500\ntrap *hit\nwait 2000\nmov %3,1\nend\n"
     "*other\nmov %4,1\nend\n",
     "1500 click 5 5", 0, 1, 0},
    {"timer trap off: no jump, click traps stay unchecked",
     "timertrap *hit,500\ntimertrap off\nwait 1000\nmov %1,1\nend\n", "", 1, 0, 0},
    {"timer trap stopped past its deadline jumps at the resume",
     "timertrap *hit,500\ntimertrap stop\nwait 1000\nmov %1,1\ntimertrap resume\nmov %3,1\nend\n", "", 1, 1,
     0},
    {"timer trap stopped and resumed before its deadline jumps later",
     "timertrap *hit,1000\ntimertrap stop\nwait 100\ntimertrap resume\nmov %1,1\nwait 2000\nmov %3,1\nend\n",
     "", 1, 1, 0},
    {"a delay cut short by a click also springs the trap", "trap *hit\ndelay 5000\nmov %3,1\nend\n",
     "1500 click 5 5", 0, 1, 0},
    {"a trap given as a string", "trap \"*hit\"\nwait 2000\nmov %3,1\nend\n", "1500 click 5 5", 0, 1, 0},
};

TEST(Traps, WhereTheScriptGoesOn) {
  for (const TrapCase& c : kCases) {
    // A new run for each row, so no variable or trap carries over from the row before.
    auto result = std::make_unique<ScriptRun>();
    result->game.script(std::string("*define\ngame\n*start\n") + c.start + "*hit\nmov %2,1\nend\n");
    result->run = RunInProcess(result->game, c.input);
    // The variables only tell where the script went if it reached an end, so a run that stopped
    // otherwise ends the whole test here.
    ASSERT_EQ(result->run.reason, EndReason::End) << c.what << ": " << result->message();
    EXPECT_EQ(result->num(1), c.v1) << c.what;
    EXPECT_EQ(result->num(2), c.v2) << c.what;
    EXPECT_EQ(result->num(3), c.v3) << c.what;
    // %4 is set only under *other, the label of the trap that a newer one replaced. Zero shows
    // that the silenced trap did not jump.
    EXPECT_EQ(result->num(4), 0) << c.what;
  }
}

// The trap check of one interpreter step on the flags alone.
struct TrapStep {
  const char* what;
  // Phase before the check. A click while Stopped moves it to Sprung, so the click is remembered
  // for the resume.
  TrapPhase phase;
  bool rightTrigger, skipTrigger;
  bool leftFlag, rightFlag, skipMode;
  // A jump is recognised in two ways: the script cursor moves and the click label becomes empty.
  bool jumps;
  // Compared only in rows without a jump; after a jump the label is gone and the phase is not
  // looked at.
  TrapPhase phaseAfter;
  // True means both click flags are false afterwards; false means both still have the values they
  // started with.
  bool flagsCleared;
};

// The stopped and sprung rows belong together: the first click is consumed and turns Stopped into
// Sprung, while a further click in Sprung stays in the flags. The last row has both triggers on
// but no event, so triggers alone change nothing.
const TrapStep kSteps[] = {
    {"armed, left flag", TrapPhase::Armed, false, false, true, false, false, true, TrapPhase::Armed, true},
    {"armed, right flag without trigger", TrapPhase::Armed, false, false, false, true, false, false,
     TrapPhase::Armed, false},
    {"armed, right flag with trigger", TrapPhase::Armed, true, false, false, true, false, true,
     TrapPhase::Armed, true},
    {"armed, skip mode without trigger", TrapPhase::Armed, false, false, false, false, true, false,
     TrapPhase::Armed, false},
    {"armed, skip mode with trigger", TrapPhase::Armed, false, true, false, false, true, true,
     TrapPhase::Armed, true},
    {"stopped, left flag", TrapPhase::Stopped, false, false, true, false, false, false, TrapPhase::Sprung,
     true},
    {"sprung, left flag", TrapPhase::Sprung, false, false, true, false, false, false, TrapPhase::Sprung,
     false},
    {"stopped, nothing", TrapPhase::Stopped, true, true, false, false, false, false, TrapPhase::Stopped,
     false},
};

TEST(Traps, OneCheckOnTheClickFlags) {
  for (const TrapStep& c : kSteps) {
    ScriptHarness h("mov %1,1\nend\n*hit\nmov %2,1\nend\n");
    Engine& e = *h.engine;
    // The trap is set by hand, without the asterisk of the script form, so that a row can begin in
    // any phase without running a command.
    e.traps.clickLabel = "hit";
    e.traps.clickPhase = c.phase;
    e.traps.rightTrigger = c.rightTrigger;
    e.traps.skipTrigger = c.skipTrigger;
    e.input.leftClick = c.leftFlag;
    e.input.rightClick = c.rightFlag;
    e.modes.skipMode = c.skipMode;
    // No statement is run, so only a jump to the label can move the cursor away from this
    // position.
    const int32_t before = e.script.cursor;
    CheckTraps(e);
    EXPECT_EQ(e.script.cursor != before, c.jumps) << c.what;
    EXPECT_EQ(e.traps.clickLabel.empty(), c.jumps) << c.what;
    if (!c.jumps) {
      EXPECT_EQ(e.traps.clickPhase, c.phaseAfter) << c.what;
    }
    if (c.flagsCleared) {
      EXPECT_FALSE(e.input.leftClick) << c.what;
      EXPECT_FALSE(e.input.rightClick) << c.what;
    } else {
      EXPECT_EQ(e.input.leftClick, c.leftFlag) << c.what;
      EXPECT_EQ(e.input.rightClick, c.rightFlag) << c.what;
    }
  }
}

TEST(Traps, AQueuedReleaseSpringsTheTrapWithoutBeingHandled) {
  ScriptHarness h("mov %1,1\nend\n*hit\nmov %2,1\nend\n");
  Engine& e = *h.engine;
  e.traps.clickLabel = "hit";
  e.modes.autoMode = true; // would swallow the release had it been handled
  // Serves as a witness: a jump caused by a flag clears both flags, so this one surviving shows
  // that the queued message caused the jump.
  e.input.rightClick = true;
  e.messages.post(Message{MsgId::LButtonUp, 3, 4, 0});
  CheckTraps(e);
  EXPECT_TRUE(e.traps.clickLabel.empty());
  // An empty queue means the release was taken out, and autoMode still being on means it did not
  // go through the normal handling.
  EXPECT_TRUE(e.messages.empty());
  EXPECT_TRUE(e.modes.autoMode);
  // A jump caused by the queued release leaves the flags alone.
  EXPECT_TRUE(e.input.rightClick);
}

TEST(Traps, TriggersOfTheFourCommands) {
  struct Case {
    const char* script;
    bool right, skip;
  };
  // A plain trap with a label switches both triggers off, while the other three commands only add
  // theirs: trap2 after lr_trap2 keeps the right trigger. Stop and off given through trap leave
  // the triggers alone, yet lr_trap off after trap2 still adds the right one.
  const Case cases[] = {
      {"lr_trap2 *a\ntrap *a\n", false, false}, {"lr_trap2 *a\nlr_trap *a\n", true, true},
      {"lr_trap2 *a\ntrap2 *a\n", true, true},  {"trap *a\ntrap2 *a\n", false, true},
      {"lr_trap *a\ntrap stop\n", true, false}, {"trap2 *a\nlr_trap off\n", true, true},
      {"lr_trap2 *a\ntrap off\n", true, true},
  };
  for (const Case& c : cases) {
    // Supplies the *a label that the rows refer to, behind an end so that the script does not run
    // into it.
    ScriptHarness h(std::string(c.script) + "end\n*a\nend\n");
    RunStatements(h);
    EXPECT_EQ(h.engine->traps.rightTrigger, c.right) << c.script;
    EXPECT_EQ(h.engine->traps.skipTrigger, c.skip) << c.script;
  }
}

TEST(Traps, AResetEmptiesBothLabelsAndKeepsTheTriggers) {
  // %200 is global: it survives the reset, so the second pass ends the game.
  auto run = RunScript("", "if %200==1 goto *after\nmov %200,1\nlr_trap2 *a\ntimertrap *a,100000\nreset\n"
                           "*after\nmov %1,1\nend\n*a\nmov %2,1");
  ASSERT_EQ(run->run.reason, EndReason::End) << run->message();
  // *after is reached only through the goto of the second pass, so this proves that the reset
  // restarted the script.
  EXPECT_EQ(run->num(1), 1);
  EXPECT_EQ(run->num(2), 0);
  const TrapState& traps = run->engine().traps;
  EXPECT_TRUE(traps.clickLabel.empty());
  EXPECT_TRUE(traps.timerLabel.empty());
  // The second pass runs no trap command, so both triggers can only come from lr_trap2 before the
  // reset.
  EXPECT_TRUE(traps.rightTrigger);
  EXPECT_TRUE(traps.skipTrigger);
}

TEST(Traps, ParameterErrors) {
  // All four click trap commands share this text, which names trap whichever of them was used;
  // timertrap has its own.
  const char* clickMessage = "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。";
  ExpectScriptErrors(
      {
          {"trap nothing\n", "エラー", clickMessage},
          {"lr_trap 5\n", "エラー", clickMessage},
          {"trap2 \"x\"\n", "エラー", clickMessage},
          {"lr_trap2 abc\n", "エラー", clickMessage},
          {"timertrap later\n", "エラー",
           "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。"},
          {"trap *nowhere\nmov %1,1\n", "ラベルエラー", "ラベル*nowhereは存在しません"},
      },
      true, [](ScriptHarness& h) {
        // The flag starts low and is raised after each step, so the second step is the first to
        // find a click. This gives trap *nowhere a reason to look for its label.
        h.engine->input.leftClick = false;
        h.engine->interp.mode = RunMode::Run;
        // The click comes after the trap was armed.
        while (InterpreterStep(*h.engine))
          h.engine->input.leftClick = true;
      });
}

} // namespace
