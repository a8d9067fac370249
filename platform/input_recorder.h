#pragma once
// The recorder of a windowed play: what the player did, written as a headless
// input file that `orvn --headless --input FILE` replays. Each wait for the
// player is a sync point: the first input of a wait is written `wait EVENT`,
// later input `+T EVENT`, T the milliseconds since the event before it, so
// that a replay on the virtual clock meets the same waits as the play did.
// Pointer positions are in game pixels; boxes and dialogs get their answers.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/message_queue.h"
#include "platform/platform.h"

struct InputRecorder {
  std::string lines;     // the input file so far
  uint32_t lastMs = 0;   // when the event before the next one happened
  bool atWait = false;   // a wait for the player began and has had no input yet
  int waitDepth = 0;     // waits for the player now running (a menu opens inside a wait)
  bool leftDown = false; // a recorded press whose release is still to come
  // Pointer moves come many a second: a move is held back until the next one
  // is due or another event comes, so that the file keeps where the pointer went.
  bool movePending = false;
  int moveX = 0, moveY = 0;
  uint32_t moveMs = 0;
  uint32_t lastMoveWrittenMs = 0;
};

// Starts a recording whose first event counts its time from startMs.
void StartRecording(InputRecorder& recorder, uint32_t startMs);
// An input message the window posted for the game at nowMs (moves, clicks,
// the wheel, keys, Ctrl, menu commands, the close request); others are not input.
void RecordInputMessage(InputRecorder& recorder, const Message& message, uint32_t nowMs);
// The engine began, and stopped, waiting for the player. Clicks, keys, the
// wheel and menu commands outside such waits are not recorded: most are stale
// input that the next wait drops, the others only hurry text along, and on a
// replay's virtual clock they would land in a different wait.
void RecordPlayerWait(InputRecorder& recorder, uint32_t nowMs);
void RecordPlayerWaitEnded(InputRecorder& recorder);
// The answer of a Yes/No box, and the text confirmed in an input dialog (UTF-8).
void RecordBoxAnswer(InputRecorder& recorder, BoxAnswer answer, uint32_t nowMs);
void RecordDialogText(InputRecorder& recorder, std::string_view utf8, uint32_t nowMs);
// The whole file: a heading comment and the events, a pending move included.
std::string RecordedInput(const InputRecorder& recorder);
