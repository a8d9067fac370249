/*
 * Gathers platform, socket and timer events into one message queue and hands them to the window
 * procedure one at a time. TimedWait runs that pump while it waits, so input and animations go on.
 * Once the window is destroyed, pumping stops and the wait ends early.
 */
#include "text/waits.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/animation.h"
#include "menus/window_procedure.h"

void CollectEvents(Engine& engine) {
  engine.platform.pollEvents(engine.messages);
  DrainPostSocket(engine.window.postSocket, engine.messages);
  // A late call posts one timer message, not one per missed interval: after 350 ms there is still
  // one.
  if (engine.window.timerRunning && engine.platform.now() - engine.window.timerLast >= 100) {
    engine.window.timerLast = engine.platform.now();
    engine.messages.post(Message{MsgId::Timer, 0, 0, 1});
  }
}

bool PumpEvents(Engine& engine) {
  if (engine.window.destroyed) return false;
  CollectEvents(engine);
  Message m;
  if (!engine.messages.take(m)) return false;
  HandleWindowMessage(engine, m);
  return true;
}

bool KeyDown(Engine& engine, int32_t key) {
  return engine.platform.isForeground() && engine.platform.keyDown(key);
}

void TimedWait(Engine& engine, uint32_t ms) {
  const uint32_t start = engine.platform.now();
  for (;;) {
    // The queue is emptied before the time is checked, so even a wait of 0 ms handles pending
    // messages.
    while (PumpEvents(engine)) {
    }
    if (engine.window.destroyed) return;
    AnimationTick(engine);
    const uint32_t elapsed = engine.platform.now() - start;
    if (elapsed >= ms) return;
    // Short sleeps keep the window responsive; none outlasts the next animation step.
    engine.platform.sleep(std::min({ms - elapsed, uint32_t{10}, AnimationIdleMs(engine)}));
  }
}

bool MessagePending(Engine& engine) {
  // Every id below the timer's, then every id above it.
  constexpr auto timer = static_cast<uint8_t>(MsgId::Timer);
  Message m;
  return engine.messages.peek(m, static_cast<MsgId>(1), static_cast<MsgId>(timer - 1)) ||
         engine.messages.peek(m, static_cast<MsgId>(timer + 1), static_cast<MsgId>(UINT8_MAX));
}
