#pragma once
// The persistent data of a game folder that outlive every game: the global
// variables ("gloval.sav"), the read marks ("kidoku.dat"), the label and file
// logs ("Orvnllog.dat", "Orvnflog.dat") and the player's menu settings
// ("envdata"). They are read at the start of every run of the define block
// and written together by FlushPersistentData. Every write goes through the
// atomic writer; a file that cannot be written is skipped without a word.
#include <cstdint>

struct Engine;

// Before the define block: variables 200-4095 from "gloval.sav", or cleared
// when there is none. Reading does not depend on `globalon`.
void LoadGlobalVariables(Engine& engine);
// After the define block: the logs it switched on, then the player's settings.
void LoadPersistentData(Engine& engine);
// Writes, in this order, the read marks (when they exist), the global
// variables (with `globalon`), the settings and the logs that are switched on.
// Nothing is written without a game folder; the settings and logs only once
// they have been read (a define block that failed leaves the files alone).
void FlushPersistentData(Engine& engine);
// The very last write of the program: the read marks once more. The bitmap
// itself goes with the engine.
void WriteFinalReadMarks(Engine& engine);

// The click and button waits write the persistent data once per wait, when
// the player has left the wait alone for more than a second: a wait takes a
// WaitFlush when it begins and calls FlushAfterIdleSecond on every pass.
struct WaitFlush {
  uint32_t startedAt = 0;
  bool written = false;
};
WaitFlush BeginWaitFlush(Engine& engine);
void FlushAfterIdleSecond(Engine& engine, WaitFlush& flush);
