// The wait core on the headless clock: which input ends a timed wait, the
// swallowing of releases in skip and auto mode, the script timer and the
// pointer position.
#include <gtest/gtest.h>

#include "core/wait_core.h"
#include "menus/window_procedure.h"
#include "platform/headless/input_script.h"
#include "tests/core/script_run.h"

namespace {

// Drives waits and input handling on a virtual clock, so the times can be checked to within a few
// milliseconds. Some tests call TimedWait or HandleWindowMessage directly on the engine of a
// ScriptHarness, with input parsed and queued by Feed before the wait starts; others run whole
// scripts and read the times back through gettimer. A failed ASSERT inside Feed leaves only Feed,
// so the test that called it goes on without its input.
void Feed(ScriptHarness& h, const std::string& input) {
  std::vector<InputEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript(input, events, error)) << error;
  h.platform.setInput(std::move(events));
}

// Each case runs twice, as a wait that can be cut short and as one that cannot. The second must
// last the full 1000 ms whatever happens. A left click counts only at its release, so a press
// alone ends nothing.
TEST(TimedWait, WhatEndsASkippableWaitAndWhatCannotEndAnyOther) {
  struct Case {
    const char* what;
    const char* input;
    bool skipMode;
    bool autoMode;
    uint32_t skippableEnd; // when a skippable wait of 1000 ms ends (at the earliest)
  };
  const Case cases[] = {
      {"nothing happens", "", false, false, 1000},
      {"a left click", "300 click 5 5", false, false, 300},
      {"Space", "300 key space", false, false, 300},
      {"Enter", "300 key enter", false, false, 300},
      {"Ctrl held", "300 ctrl on", false, false, 300},
      {"a right click", "300 rclick 5 5", false, false, 1000},
      {"another key", "300 key a", false, false, 1000},
      {"a press without its release", "300 down 5 5", false, false, 1000},
      {"skip mode", "", true, false, 0},
      // The click only stops auto mode.
      {"a click in auto mode", "300 click 5 5", false, true, 1000},
  };
  for (const Case& c : cases) {
    for (const bool skippable : {true, false}) {
      // A new harness for each run starts the clock at 0 again, so now() after the wait is the
      // length of the wait itself.
      ScriptHarness h("end\n");
      Feed(h, c.input);
      h.engine->modes.skipMode = c.skipMode;
      h.engine->modes.autoMode = c.autoMode;
      TimedWait(*h.engine, 1000, skippable);
      const uint32_t expected = skippable ? c.skippableEnd : 1000;
      const uint32_t now = h.platform.now();
      EXPECT_GE(now, expected) << c.what << (skippable ? " (delay)" : " (wait)");
      // Passes sleep at most 10 ms, so a wait ends within one pass of its cause.
      EXPECT_LE(now, expected + 11) << c.what << (skippable ? " (delay)" : " (wait)");
    }
  }
}

// A click still queued when the wait begins is older than the wait. It must neither shorten the
// 500 ms nor stay behind as a flag that something later would take for a new click.
TEST(TimedWait, AClickMadeBeforeTheWaitDoesNotEndIt) {
  ScriptHarness h("end\n");
  Feed(h, "0 click 5 5\n");
  CollectEvents(*h.engine); // the click is queued, not yet handled
  TimedWait(*h.engine, 500, true);
  EXPECT_GE(h.platform.now(), 500u);
  EXPECT_FALSE(h.engine->input.leftClick);
}

// The wait runs its full length, but the click is not lost: its flag and its position are still
// there afterwards.
TEST(TimedWait, AClickDuringAWaitThatCannotBeCutShortIsKeptForTheTraps) {
  ScriptHarness h("end\n");
  Feed(h, "200 click 40 30\n");
  TimedWait(*h.engine, 500, false);
  EXPECT_TRUE(h.engine->input.leftClick);
  EXPECT_EQ(h.engine->input.clickX, 40);
  EXPECT_EQ(h.engine->input.clickY, 30);
}

// A negative length must not turn into a very long wait through a conversion to unsigned; even
// INT32_MIN comes back within 1 ms.
TEST(TimedWait, ANegativeOrZeroLengthTakesOnePass) {
  for (const int64_t ms : {int64_t{0}, int64_t{-5}, int64_t{INT32_MIN}}) {
    ScriptHarness h("end\n");
    TimedWait(*h.engine, ms, false);
    EXPECT_LE(h.platform.now(), 1u) << ms;
  }
}

// The request ends even a wait that the player cannot cut short: 5000 ms were asked for, and it
// returns in under 10.
TEST(TimedWait, TheMenusResetRequestEndsItAtOnce) {
  ScriptHarness h("end\n");
  h.engine->life.menuResetRequest = 1;
  TimedWait(*h.engine, 5000, false);
  EXPECT_LT(h.platform.now(), 10u);
}

// Checks every message of the table under all four combinations of the two modes, each on a new
// engine so that no flag carries over.
TEST(WindowProcedure, ReleasesAndTheClickKeysInSkipAndAutoMode) {
  struct Case {
    MsgId id;
    int32_t param;
    bool left; // sets the left-click flag outside the modes
    bool right;
    // False for messages that leave the modes alone, such as presses, the wheel and other keys.
    bool stopsModes; // in skip or auto mode: stops both, sets no flag
  };
  const Case cases[] = {
      {MsgId::LButtonUp, 0, true, false, true},     {MsgId::RButtonUp, 0, false, true, true},
      {MsgId::Char, kKeySpace, true, false, true},  {MsgId::Char, kKeyEnter, true, false, true},
      {MsgId::Char, 'a', false, false, false},      {MsgId::LButtonDown, 0, false, false, false},
      {MsgId::RButtonDown, 0, false, false, false}, {MsgId::MouseWheel, -120, false, false, false},
  };
  struct Modes {
    bool skip, autoMode;
  };
  for (const Case& c : cases) {
    for (const Modes modes :
         {Modes{false, false}, Modes{true, false}, Modes{false, true}, Modes{true, true}}) {
      ScriptHarness h("end\n");
      Engine& e = *h.engine;
      e.modes.skipMode = modes.skip;
      e.modes.autoMode = modes.autoMode;
      HandleWindowMessage(e, Message{c.id, 7, 9, c.param});
      const bool inMode = modes.skip || modes.autoMode;
      // A release or click key is used up by stopping the modes: it clears both and sets no click
      // flag. With both modes off, the same message sets its flag as usual.
      const bool swallowed = inMode && c.stopsModes;
      const std::string what = "message " + std::to_string(int(c.id)) + "/" + std::to_string(c.param) +
                               " skip " + std::to_string(modes.skip) + " auto " +
                               std::to_string(modes.autoMode);
      EXPECT_EQ(e.input.leftClick, c.left && !swallowed) << what;
      EXPECT_EQ(e.input.rightClick, c.right && !swallowed) << what;
      EXPECT_EQ(e.modes.skipMode, modes.skip && !swallowed) << what;
      EXPECT_EQ(e.modes.autoMode, modes.autoMode && !swallowed) << what;
    }
  }
}

// Pointer and click position are kept apart: the press at 101,51 sets the click position, while
// the pointer stays at 100,50 from the last move.
TEST(WindowProcedure, PositionsOfMovesClicksAndTheWheel) {
  ScriptHarness h("end\n");
  Engine& e = *h.engine;
  HandleWindowMessage(e, Message{MsgId::MouseMove, 100, 50, 0});
  HandleWindowMessage(e, Message{MsgId::LButtonDown, 101, 51, 0});
  HandleWindowMessage(e, Message{MsgId::MouseWheel, 101, 51, 240});
  EXPECT_EQ(e.input.pointerX, 100); // the wheel leaves the pointer where it was
  EXPECT_EQ(e.input.pointerY, 50);
  EXPECT_EQ(e.input.clickX, 101);
  EXPECT_EQ(e.input.clickY, 51);
  EXPECT_EQ(e.input.wheelDelta, 240);
  // A swallowed release does not move the click position.
  e.modes.autoMode = true;
  HandleWindowMessage(e, Message{MsgId::LButtonUp, 300, 200, 0});
  EXPECT_EQ(e.input.clickX, 101);
}

// The first wait lets 100 ms pass before resettimer, so a timer that counted from the start of the
// game would show at least 1100 in %1. The upper bounds leave room for one pass of up to 10 ms per
// wait; %3 spans two waits (300 + 250) and gets a little more.
TEST(ScriptTimer, WaittimerIsNotCutShortAndGettimerCountsFromResettimer) {
  auto run =
      RunScript("", "wait 100\nresettimer\nwaittimer 1000\ngettimer %1\nresettimer\ndelay 300\ngettimer %2\n"
                    "wait 250\ngettimer %3\nwaittimer 100\ngettimer %4");
  ASSERT_EQ(run->run.reason, EndReason::End) << run->message();
  EXPECT_GE(run->num(1), 1000);
  EXPECT_LE(run->num(1), 1011);
  EXPECT_GE(run->num(2), 300);
  EXPECT_LE(run->num(2), 311);
  EXPECT_GE(run->num(3), 550);
  EXPECT_LE(run->num(3), 565);
  // The deadline had passed: waittimer returns at once.
  EXPECT_LE(run->num(4) - run->num(3), 5);
}

// The input times count from the start of the run, not from resettimer. The timer starts about 505
// ms in, so the click, the space and the held Ctrl at 1000 to 1200 all fall inside the 2000 ms.
TEST(ScriptTimer, WaittimerIgnoresThePlayer) {
  auto result = std::make_unique<ScriptRun>();
  result->game.script("*define\ngame\n*start\nresettimer\nwaittimer 2000\ngettimer %1\nend\n");
  result->run = RunInProcess(result->game, "1000 click 5 5\n1100 key space\n1200 ctrl on\n");
  ASSERT_EQ(result->run.reason, EndReason::End);
  EXPECT_GE(result->num(1), 2000);
  EXPECT_LE(result->num(1), 2011);
}

TEST(ScriptTimer, DelayEndsAtAClickButWaitDoesNot) {
  auto result = std::make_unique<ScriptRun>();
  result->game.script("*define\ngame\n*start\nresettimer\ndelay 3000\ngettimer %1\nresettimer\nwait 3000\n"
                      "gettimer %2\nend\n");
  // The game starts after about 505 ms; the first click falls into the delay, the second into the wait.
  result->run = RunInProcess(result->game, "1500 click 5 5\n4000 click 5 5\n");
  ASSERT_EQ(result->run.reason, EndReason::End);
  // The delay starts near 505 and the click comes at 1500, so about 995 ms are measured. The wait
  // then runs to about 4500, with the click at 4000 inside it and without effect.
  EXPECT_GT(result->num(1), 900);
  EXPECT_LT(result->num(1), 1100);
  EXPECT_GE(result->num(2), 3000);
  EXPECT_LE(result->num(2), 3011);
}

// The first reading is taken near 1505, after the move at 700, the second near 2505, after the
// click at 1700. The wheel at 1800 must not change the position.
TEST(GetMousePos, ThePointerAfterMovesAndClicks) {
  auto result = std::make_unique<ScriptRun>();
  result->game.script(
      "*define\ngame\n*start\nwait 1000\ngetmousepos %1,%2\nwait 1000\ngetmousepos %3,%4\nend\n");
  result->run = RunInProcess(result->game, "700 move 123 45\n1700 click 639 479\n1800 wheel 120\n");
  ASSERT_EQ(result->run.reason, EndReason::End) << result->message();
  EXPECT_EQ(result->num(1), 123);
  EXPECT_EQ(result->num(2), 45);
  EXPECT_EQ(result->num(3), 639);
  EXPECT_EQ(result->num(4), 479);
}

// A string variable is refused just like a literal, as the values can only go into number
// variables. In the last row %1 is valid, so the message must name the second parameter.
TEST(WaitCommands, ParameterErrors) {
  ExpectScriptErrors(
      {
          {"gettimer 5\n", "構文エラー", "gettimerの引数は数字変数です。"},
          {"gettimer $1\n", "構文エラー", "gettimerの引数は数字変数です。"},
          {"getmousepos 1,%2\n", "構文エラー", "getmouseposの第一引数は数字変数です。"},
          {"getmousepos %1,$2\n", "構文エラー", "getmouseposの第ニ引数は数字変数です。"},
      },
      true, [](ScriptHarness& h) { RunStatements(h); });
}

// Both modes are switched on by hand before the script runs, so one skipoff has to clear them
// together.
TEST(WaitCommands, SkipoffStopsBothModes) {
  ScriptHarness h("skipoff\nend\n");
  h.engine->modes.skipMode = h.engine->modes.autoMode = true;
  RunStatements(h);
  EXPECT_FALSE(h.engine->modes.skipMode);
  EXPECT_FALSE(h.engine->modes.autoMode);
}

// The window timer posts a tick only when the tick may find work (here a CD
// track whose end is not reported yet); a tick with nothing to do passes
// unseen but keeps the 100 ms beat, and no wait wakes for it.
TEST(WindowTimer, TicksOnlyWithWorkAndKeepsItsBeat) {
  ScriptHarness h("end\n");
  Engine& e = *h.engine;
  const auto ticksQueued = [&] {
    Message m;
    int ticks = 0;
    while (e.messages.take(m))
      ticks += m.id == MsgId::Timer;
    return ticks;
  };
  CollectEvents(e);
  ticksQueued(); // what the window posted at its start
  e.window.timerRunning = true;
  e.window.timerLast = h.platform.now();
  const uint32_t start = e.window.timerLast;

  // Sleeps of a wait that does not animate: the timer alone limits them.
  IdleSleep(e, 100000, false);
  EXPECT_EQ(h.platform.now() - start, 100000u) << "an idle sleep with nothing due sleeps its whole limit";
  h.platform.sleep(50);
  CollectEvents(e);
  EXPECT_EQ(ticksQueued(), 0);
  EXPECT_EQ(e.window.timerLast - start, 100000u) << "the skipped ticks keep the beat";

  e.sound.cdPlayer.playing = true;
  IdleSleep(e, 100000, false);
  EXPECT_EQ(h.platform.now() - start, 100100u) << "a tick with work wakes the sleep";
  CollectEvents(e);
  EXPECT_EQ(ticksQueued(), 1);
  EXPECT_EQ(e.window.timerLast - start, 100100u);
  e.sound.cdPlayer.playing = false;
}

} // namespace
