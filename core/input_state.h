#pragma once
// The live input state that the window procedure leaves for the waits: the
// click flags, positions, the skip and auto modes, the script timer and the
// traps that make a click (or a timer) jump to a label.
#include <cstdint>
#include <string>

struct InputModes {
  bool skipMode = false;
  bool autoMode = false;
  // A page that came back by a step back shows its text at once up to the next wait for the player.
  bool pageAtOnce = false;
};

struct InputState {
  // Set by a left release (or Space/Enter) that was not swallowed; cleared by
  // the wait or trap that consumes it.
  bool leftClick = false;
  bool rightClick = false;
  // Counts the left clicks seen, so that a wait can tell whether the message
  // it just dispatched was one even when the flag was already set.
  uint32_t leftClicks = 0;
  int32_t pointerX = 0; // last mouse-move position, game pixels
  int32_t pointerY = 0;
  int32_t clickX = 0; // last button press or release that was not swallowed
  int32_t clickY = 0;
  int32_t wheelDelta = 0;     // of the last wheel message: positive away from the player
  bool customPointer = false; // mousecursor set a pointer of the game's
  uint32_t playerWaitsBegun = 0; // counts the waits for the player (the pages the player saw)
  int32_t playerWaitDepth = 0;   // waits for the player in progress: 2 when a menu opened over one
  // A step back restored an earlier page: every wait under way ends, and the
  // next statement is the page's. Cleared by the interpreter step.
  bool steppedBack = false;
};

// Base of gettimer and waittimer, in engine-clock ms; 0 until resettimer.
struct ScriptTimer {
  uint32_t base = 0;
};

enum class TrapPhase : uint8_t {
  Armed,   // springing jumps to the label
  Stopped, // springing is remembered for resume
  Sprung,  // stopped and sprung: resume jumps
};

struct TrapState {
  std::string clickLabel;    // empty: no click trap
  bool rightTrigger = false; // the right button also springs it
  bool skipTrigger = false;  // skip mode also springs it
  TrapPhase clickPhase = TrapPhase::Armed;
  bool timerOn = false; // the timer trap is the active kind: click traps are not checked
  std::string timerLabel;
  uint32_t timerDeadline = 0;
  TrapPhase timerPhase = TrapPhase::Armed;
  // A listening click trap is a wait for the player; true while one is announced to the platform.
  bool playerWaitOpen = false;
};
