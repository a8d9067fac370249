#pragma once
// The one wait core. Every wait of the engine goes through these functions:
// they move backend events, posts of started programs and the 100 ms window
// timer into the queue, hand messages to the window procedure, run the
// animation tick, and announce the waits for the player to the platform.
// None of them allocates.
#include <cstdint>

#include "core/input_state.h"

struct Engine;

// Moves pending backend events, posts of started programs and timer ticks into the queue.
void CollectEvents(Engine& engine);
// Yields, then takes one pending window message and hands it to the window
// procedure; false when none was waiting.
bool PumpEvents(Engine& engine);
// The one sleep of a wait's pass: at most limit ms, never past the next
// animation step or window-timer tick, and only a yield while messages wait.
void IdleSleep(Engine& engine, uint32_t limit);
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
