// The wait core: the event pump, the timed waits and the sleeps of every
// wait. A wait sleeps only while nothing is queued, and never longer than the
// next animation step, the next window-timer tick or a short slice that keeps
// the window responsive.
#include "core/wait_core.h"

#include <algorithm>
#include <utility>

#include "core/engine.h"
#include "graphics/animation.h"
#include "menus/window_procedure.h"
#include "platform/clock_order.h"
#include "sound/media.h"
#include "text/glyph_ahead.h"

namespace {

constexpr uint32_t kTimerPeriodMs = 100;

// Milliseconds until the window timer is due (UINT32_MAX when it is stopped
// or its tick would find nothing to do).
uint32_t TimerIdleMs(Engine& engine) {
  if (!engine.window.timerRunning || !MusicTimerHasWork(engine)) return UINT32_MAX;
  const uint32_t since = engine.platform.now() - engine.window.timerLast;
  return since >= kTimerPeriodMs ? 0 : kTimerPeriodMs - since;
}

} // namespace

void IdleSleep(Engine& engine, uint32_t limit, bool animating) {
  uint32_t ms = engine.messages.empty()
                    ? std::min({limit, engine.platform.longestIdleSleep(),
                                animating ? AnimationIdleMs(engine) : UINT32_MAX, TimerIdleMs(engine)})
                    : 0;
  // Half of a longer idle time renders the characters that come next, so that
  // the next page draws from the glyph cache.
  if (ms >= 4) ms -= std::min(ms, RenderGlyphsAhead(engine, ms / 2));
  engine.platform.sleep(ms);
}

void CollectEvents(Engine& engine) {
  FillMixerStreams(engine.sound.mixer);
  engine.platform.pollEvents(engine.messages);
  DrainPostSocket(engine.window.postSocket, engine.messages);
  const uint32_t since = engine.platform.now() - engine.window.timerLast;
  if (!engine.window.timerRunning || since < kTimerPeriodMs) return;
  if (MusicTimerHasWork(engine)) {
    engine.window.timerLast = engine.platform.now();
    engine.messages.post(Message{MsgId::Timer, 0, 0, 1});
  } else {
    // The ticks that had nothing to do pass unseen; the next one keeps their beat.
    engine.window.timerLast += since - since % kTimerPeriodMs;
  }
}

bool PumpEvents(Engine& engine) {
  if (engine.window.destroyed) return false;
  engine.platform.sleep(0);
  CollectEvents(engine);
  Message m;
  if (!engine.messages.take(m)) return false;
  HandleWindowMessage(engine, m);
  return true;
}

bool KeyDown(Engine& engine, int32_t key) {
  return engine.platform.isForeground() && engine.platform.keyDown(key);
}

bool MessagePending(Engine& engine) {
  // Every id below the timer's, then every id above it.
  constexpr auto timer = static_cast<uint8_t>(MsgId::Timer);
  Message m;
  return engine.messages.peek(m, static_cast<MsgId>(1), static_cast<MsgId>(timer - 1)) ||
         engine.messages.peek(m, static_cast<MsgId>(timer + 1), static_cast<MsgId>(UINT8_MAX));
}

bool WaitInterrupted(Engine& engine) {
  return engine.window.destroyed || engine.life.restartFlag != 0 || engine.life.menuResetRequest != 0 ||
         engine.input.steppedBack;
}

void DropStaleClicks(Engine& engine) {
  CollectEvents(engine);
  engine.messages.removeAll(MsgId::LButtonUp);
  engine.messages.removeAll(MsgId::Char);
}

void PostPointerMove(Engine& engine) {
  int x = 0, y = 0;
  engine.platform.cursorPosition(x, y);
  engine.messages.post(Message{MsgId::MouseMove, x, y, 0});
}

void BeginPointerWait(Engine& engine) {
  DropStaleClicks(engine);
  engine.input.leftClick = engine.input.rightClick = false;
  PostPointerMove(engine);
}

namespace {

// Announces a wait for the player for the loop's lifetime, also when a script error leaves it.
struct PlayerWaitIf {
  Engine& engine;
  const bool announced;
  PlayerWaitIf(Engine& e, bool forPlayer) : engine(e), announced(forPlayer) {
    if (announced) BeginPlayerWait(engine);
  }
  ~PlayerWaitIf() {
    if (announced) EndPlayerWait(engine);
  }
  PlayerWaitIf(const PlayerWaitIf&) = delete;
  PlayerWaitIf& operator=(const PlayerWaitIf&) = delete;
};

} // namespace

WaitEnd RunWait(Engine& engine, const WaitStyle& style, const WaitHooks& hooks) {
  const PlayerWaitIf playerWait(engine, style.forPlayer);
  const auto react = [&](const Message* m) { return hooks.react && hooks.react(hooks.wait, m); };
  Message m;
  for (bool first = true;; first = false) {
    if (WaitInterrupted(engine)) return WaitEnd::Interrupted;
    if (hooks.due && hooks.due(hooks.wait)) return WaitEnd::Ended;
    bool took = false;
    if (style.intake == WaitIntake::Queued || (style.intake == WaitIntake::YieldingFirst && !first)) {
      CollectEvents(engine);
      // Everything queued is handled in one pass, so that a burst of moves
      // cannot hold a click back until the wait is over.
      while (engine.messages.take(m)) {
        if (style.dropCommands && m.id == MsgId::Command) continue;
        HandleWindowMessage(engine, m);
        if (WaitInterrupted(engine)) return WaitEnd::Interrupted;
        if (react(&m)) return WaitEnd::Ended;
      }
    } else {
      if (style.intake != WaitIntake::One) engine.platform.sleep(0);
      CollectEvents(engine);
      took = engine.messages.take(m);
      if (took && !(style.dropCommands && m.id == MsgId::Command)) HandleWindowMessage(engine, m);
      if (WaitInterrupted(engine)) return WaitEnd::Interrupted;
      if (took && react(&m)) return WaitEnd::Ended;
    }
    if (react(nullptr)) return WaitEnd::Ended;
    if (style.animate) AnimationTick(engine);
    uint32_t sleep = UINT32_MAX;
    if (hooks.rest && hooks.rest(hooks.wait, sleep)) return WaitEnd::Ended;
    if (!took || style.sleepEveryPass) IdleSleep(engine, sleep, style.animate);
  }
}

void PumpMessages(Engine& engine, int limit) {
  if (limit <= 0) return;
  int handled = 0;
  bool tookThisPass = false;
  RunWait(
      engine, WaitStyle{WaitIntake::Yielding, false, false}, kNeverDue,
      [&](const Message* m) {
        if (m) {
          tookThisPass = true;
          return ++handled >= limit;
        }
        return !std::exchange(tookThisPass, false);
      },
      kRestUnlimited);
}

void TimedWait(Engine& engine, int64_t ms, bool skippable) {
  if (WaitInterrupted(engine)) return;
  DropStaleClicks(engine);
  const uint32_t length = static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX));
  const uint32_t start = engine.platform.now();
  uint32_t clicks = engine.input.leftClicks;
  RunWait(
      engine, WaitStyle{WaitIntake::Queued}, kNeverDue,
      [&](const Message* m) {
        if (!skippable) return false;
        if (m) return engine.input.leftClicks != std::exchange(clicks, engine.input.leftClicks);
        return engine.modes.skipMode || KeyDown(engine, kKeyControl);
      },
      [&](uint32_t& sleep) {
        const uint32_t elapsed = engine.platform.now() - start;
        sleep = length - elapsed;
        return elapsed >= length;
      });
}

void WaitUntil(Engine& engine, uint32_t deadline) {
  RunWait(
      engine, WaitStyle{WaitIntake::Queued}, kNeverDue,
      [&](const Message* m) { return !m && !ClockBefore(engine.platform.now(), deadline); },
      [&](uint32_t& sleep) {
        const uint32_t now = engine.platform.now();
        sleep = ClockBefore(now, deadline) ? deadline - now : 0;
        return false;
      });
}

void SleepUntil(Engine& engine, uint32_t deadline) {
  for (;;) {
    const uint32_t now = engine.platform.now();
    if (!ClockBefore(now, deadline) || engine.window.destroyed) return;
    engine.platform.sleep(std::min(deadline - now, engine.platform.longestIdleSleep()));
    CollectEvents(engine);
  }
}

void BeginPlayerWait(Engine& engine) {
  ++engine.input.playerWaitsBegun;
  ++engine.input.playerWaitDepth;
  engine.modes.pageAtOnce = false;
  engine.platform.playerWaitBegins();
}

void EndPlayerWait(Engine& engine) {
  --engine.input.playerWaitDepth;
  engine.platform.playerWaitEnds();
}
