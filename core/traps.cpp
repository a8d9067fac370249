// The traps: a click trap jumps to its label at the next statement after a
// click (or the right button, or skip mode, by its triggers); a timer trap
// jumps once its deadline has passed. A stopped trap remembers that it sprang
// until it is resumed. The check runs at the top of every interpreter step.
#include <string>

#include "core/engine.h"
#include "core/script.h"
#include "core/wait_core.h"
#include "platform/clock_order.h"

namespace {

// Springs a trap: a stopped one becomes sprung, an armed one jumps and empties
// its label; a sprung one stays as it is. True when it was armed or stopped.
bool Spring(Engine& engine, TrapPhase& phase, std::string& label) {
  if (phase == TrapPhase::Sprung) return false;
  if (phase == TrapPhase::Stopped) {
    phase = TrapPhase::Sprung;
    return true;
  }
  JumpToLabel(engine, label);
  label.clear();
  return true;
}

void CheckTimerTrap(Engine& engine) {
  TrapState& t = engine.traps;
  if (t.timerLabel.empty() || !ClockReached(engine.platform.now(), t.timerDeadline)) return;
  Spring(engine, t.timerPhase, t.timerLabel);
}

void CheckClickTrap(Engine& engine) {
  TrapState& t = engine.traps;
  InputState& input = engine.input;
  // A release still in the queue springs the trap without being dispatched,
  // so that skip or auto mode cannot swallow it first.
  CollectEvents(engine);
  Message release;
  const bool queued = engine.messages.peek(release, MsgId::LButtonUp, MsgId::LButtonUp, true);
  if (!queued &&
      !((t.skipTrigger && engine.modes.skipMode) || input.leftClick || (t.rightTrigger && input.rightClick)))
    return;
  const bool wasStopped = t.clickPhase == TrapPhase::Stopped;
  if (!Spring(engine, t.clickPhase, t.clickLabel)) return;
  if (wasStopped || !queued) input.leftClick = input.rightClick = false;
  SyncTrapPlayerWait(engine);
}

} // namespace

void CheckTraps(Engine& engine) {
  if (engine.traps.timerOn)
    CheckTimerTrap(engine);
  else if (!engine.traps.clickLabel.empty())
    CheckClickTrap(engine);
}

void SyncTrapPlayerWait(Engine& engine) {
  TrapState& t = engine.traps;
  const bool listening =
      !t.timerOn && !t.clickLabel.empty() && t.clickPhase != TrapPhase::Sprung && !engine.window.destroyed;
  if (listening == t.playerWaitOpen) return;
  t.playerWaitOpen = listening;
  if (listening)
    BeginPlayerWait(engine);
  else
    EndPlayerWait(engine);
}

void ClearClickTrapLabel(Engine& engine) {
  engine.traps.clickLabel.clear();
  SyncTrapPlayerWait(engine);
}

void ResetWaitDefaults(Engine& engine) {
  engine.modes = InputModes{};
  engine.traps.clickLabel.clear();
  engine.traps.timerLabel.clear();
  SyncTrapPlayerWait(engine);
}
