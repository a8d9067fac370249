#pragma once
// The one wait core. Every wait of the engine goes through these functions:
// they move backend events, posts of started programs and the 100 ms window
// timer into the queue, hand messages to the window procedure, run the
// animation tick, and announce the waits for the player to the platform.
// RunWait is the one loop of them all; a wait gives it only what differs.
// None of them allocates.
#include <cstdint>
#include <type_traits>

#include "core/input_state.h"
#include "platform/message_queue.h"

struct Engine;

// How a pass of RunWait takes its messages.
enum class WaitIntake : uint8_t {
  Yielding, // a yield, then at most one message: each message is judged by itself
  One,      // at most one message, without the yield
  Queued,   // every queued message, each judged as it is handled
  // A yield and at most one message in the first pass, then every queued
  // message in each later one: the end of an effect's step.
  YieldingFirst,
};

// How the loop runs for a wait.
struct WaitStyle {
  WaitIntake intake = WaitIntake::Yielding;
  bool forPlayer = false;      // a wait for the player: announced to the platform around the loop
  bool animate = true;         // runs the animation tick in every pass
  bool sleepEveryPass = false; // also sleeps after a pass that handled a message
  bool dropCommands = false;   // menu commands are dropped unhandled (a modal dialog covers the bar)
};

// What a wait gives RunWait: its end conditions and what a message does.
// Plain function pointers on the wait's own record, so that nothing allocates;
// RunWait below builds them from callables. Each may be empty.
struct WaitHooks {
  void* wait = nullptr;
  // At the start of every pass: true ends the wait (a flag it watches, its time).
  bool (*due)(void* wait) = nullptr;
  // After each message the window procedure handled, and once after the last
  // of a pass (nullptr, also for a pass that found none): true ends the wait.
  // What a click, a key or a move does.
  bool (*react)(void* wait, const Message* handled) = nullptr;
  // After the animation tick: true ends the wait (its time is up); else sleep
  // holds the longest idle sleep (it starts as no limit).
  bool (*rest)(void* wait, uint32_t& sleep) = nullptr;
};

enum class WaitEnd : uint8_t {
  Ended,       // a hook ended it
  Interrupted, // WaitInterrupted: the window is gone, a restart or a reset is due
};

// The one loop of the waits. A pass: interruption, `due`, the messages of the
// pass handed to the window procedure (interruption checked after each) and
// to `react`, the animation tick, `rest`, then the idle sleep, which lasts
// only as long as nothing is due.
WaitEnd RunWait(Engine& engine, const WaitStyle& style, const WaitHooks& hooks);

// RunWait with the wait's part as callables: due() -> bool,
// react(const Message*) -> bool, rest(uint32_t& sleep) -> bool.
template <class Due, class React, class Rest>
WaitEnd RunWait(Engine& engine, const WaitStyle& style, Due&& due, React&& react, Rest&& rest) {
  struct Parts {
    std::remove_reference_t<Due>* due;
    std::remove_reference_t<React>* react;
    std::remove_reference_t<Rest>* rest;
  } parts{&due, &react, &rest};
  const WaitHooks hooks{
      &parts, [](void* p) -> bool { return (*static_cast<Parts*>(p)->due)(); },
      [](void* p, const Message* m) -> bool { return (*static_cast<Parts*>(p)->react)(m); },
      [](void* p, uint32_t& sleep) -> bool { return (*static_cast<Parts*>(p)->rest)(sleep); }};
  return RunWait(engine, style, hooks);
}

// The parts a wait leaves out.
constexpr auto kNeverDue = [] { return false; };
constexpr auto kNoReaction = [](const Message*) { return false; };
constexpr auto kRestUnlimited = [](uint32_t&) { return false; };

// Moves pending backend events, posts of started programs and timer ticks into
// the queue. A tick with nothing to do (no music to repeat, no CD end to
// notice) is skipped, so that a long wait does not wake every 100 ms.
void CollectEvents(Engine& engine);
// Yields, then takes one pending window message and hands it to the window
// procedure; false when none was waiting.
bool PumpEvents(Engine& engine);
// The one sleep of a wait's pass: at most limit ms, never past the next
// animation step (of an animating wait) or a window-timer tick that has work,
// and only a yield while messages wait.
void IdleSleep(Engine& engine, uint32_t limit, bool animating = true);
// Hands queued window messages to the window procedure one at a time, each
// after a yield, until none is waiting or limit were handled (a loop of
// PumpEvents on the wait core, without the animation tick).
void PumpMessages(Engine& engine, int limit);
// Whether the key is down while the engine's window is the foreground window.
bool KeyDown(Engine& engine, int32_t key);
// Whether a message other than the timer's is waiting in the queue (it stays there).
bool MessagePending(Engine& engine);
// Whether a wait must end at once whatever it waits for: the window is gone,
// a restart is due, the menu asked for a game reset or a step back restored an earlier page.
bool WaitInterrupted(Engine& engine);

// Waits ms milliseconds (a negative count is none) pumping messages and
// running the animation tick. Pending left releases and characters are
// dropped first. A skippable wait also ends at a left click (button, Space or
// Enter), while Ctrl is held and in skip mode.
void TimedWait(Engine& engine, int64_t ms, bool skippable = false);
// Waits until the engine clock reaches deadline, pumping messages and running
// the animation tick; nothing the player does cuts it short.
void WaitUntil(Engine& engine, uint32_t deadline);
// Sleeps until the engine clock reaches deadline without handing out
// messages (an effect's step takes its one message itself); events are still
// collected into the queue between the short sleeps.
void SleepUntil(Engine& engine, uint32_t deadline);
// Removes every pending left-button release and character message, so that
// input made before a wait began does not end it.
void DropStaleClicks(Engine& engine);
// Queues a mouse move to where the pointer is, so that a wait that lights
// what lies under the pointer does so at once.
void PostPointerMove(Engine& engine);
// The start of a wait that lights what lies under the pointer (choices, the
// slot list, the prompt): stale clicks dropped, both click flags cleared, and
// the pointer's move queued.
void BeginPointerWait(Engine& engine);

// Marks a wait for the player (click, page, choice, button, prompt, dialog,
// an armed click trap) for the platform: headless runs fire 'wait' events
// and measure the idle limit between the two calls. Begin after the wait has
// dropped its stale input.
void BeginPlayerWait(Engine& engine);
void EndPlayerWait(Engine& engine);
struct PlayerWaitScope {
  Engine& engine;
  explicit PlayerWaitScope(Engine& e) : engine(e) { BeginPlayerWait(engine); }
  ~PlayerWaitScope() { EndPlayerWait(engine); }
  PlayerWaitScope(const PlayerWaitScope&) = delete;
  PlayerWaitScope& operator=(const PlayerWaitScope&) = delete;
};

// The trap check of the interpreter step: may jump to a trap's label.
void CheckTraps(Engine& engine);
// Empties the click trap's label (the define block starts without one).
void ClearClickTrapLabel(Engine& engine);
// A game reset: both modes off, both trap labels emptied. The triggers, the
// script timer and the mouse pointer survive.
void ResetWaitDefaults(Engine& engine);
// Tells the platform whether a click trap listens for the player; called after every trap change.
void SyncTrapPlayerWait(Engine& engine);
