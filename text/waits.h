#pragma once
// Input modes and the waits that keep the window alive.
#include <cstdint>

struct Engine;

struct InputModes {
  bool skipMode = false;
  bool autoMode = false;
};

// Moves pending backend events, posts of started programs and timer ticks into the queue.
void CollectEvents(Engine& engine);
// Takes one pending window message and hands it to the window procedure;
// false when none was waiting.
bool PumpEvents(Engine& engine);
// Whether the key is down while the engine's window is the foreground window.
bool KeyDown(Engine& engine, int32_t key);
// Waits ms milliseconds on the engine clock while pumping messages.
void TimedWait(Engine& engine, uint32_t ms);
// Whether a message other than the timer's is waiting in the queue (it stays there).
bool MessagePending(Engine& engine);
// The trap check of the interpreter step.
void CheckTraps(Engine& engine);
void ClearClickTrapLabel(Engine& engine);
