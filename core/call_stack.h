#pragma once
// The call stack shared by gosub, for loops and the engine-initiated calls.
#include <array>
#include <cstdint>
#include <string>

#include "core/string_hash.h"

constexpr int kCallStackSize = 1000;
// Entries of a for-loop frame: variable index, limit, step, negated position.
constexpr int kLoopFrameSize = 4;

// A subroutine frame is one entry, the (positive) position to return to. A
// loop frame is four entries whose top one is negative.
struct CallStack {
  std::array<int32_t, kCallStackSize> entries{};
  int depth = 0;
};

// The kinds of wait that an engine-initiated call interrupts.
constexpr int32_t kClickWaitKind = 0;   // '@'
constexpr int32_t kPageWaitKind = 1;    // '\'
constexpr int32_t kChoiceWaitKind = 2;  // a choice (right-click subroutine only)

// State of the textgosub and rgosub calls. The labels and the switch are set
// in the define block and last until the next full restart.
struct ControlFlow {
  bool textGosubOn = false;
  std::string textGosubLabel;
  bool textGosubPending = false;     // a call waits for its texec
  int32_t textGosubKind = kClickWaitKind;
  bool textGosubEndedLine = false;   // the click wait stood at the end of its line

  std::string rightGosubLabel;
  bool rightGosubActive = false;
  int32_t rightGosubKind = kClickWaitKind;
  int rightGosubDepth = 0;  // stack depth just after the call was pushed
  // The commands `defsub` made (lower-case names); set in the define block, kept until the next restart.
  StringSet userCommands;
  // The kind of wait a right click interrupted, recorded by that wait for the right-click action.
  int32_t interruptedWaitKind = kClickWaitKind;
};
