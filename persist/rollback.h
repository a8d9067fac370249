#pragma once
// Rollback: the snapshots of the last pages kept in memory, so that the player
// can step back to an earlier page with its pictures, sprites, music and
// variables and play on from there (and choose again).
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "core/fixed_string.h"
#include "sound/mixer.h"
#include "text/text_display.h"

struct Engine;

constexpr int32_t kDefaultRollbackPages = 100;
constexpr int32_t kMaxRollbackPages = 10000;

// A sound channel that loops at a save point, started again when the page comes back.
struct LoopingChannel {
  int32_t channel = 0;
  FixedString<255> file;
};

// What a page needs beyond the state block of a save file to come back exactly.
struct SavePointExtras {
  std::minstd_rand random;
  std::array<LoopingChannel, kChannelCount> loops{};
  int32_t loopCount = 0;
};

// One kept page: the state block of its save point, the lookback as a save
// file would hold it, the script offset, the random generator and the loops.
struct RollbackPage {
  std::vector<uint8_t> state;
  std::array<uint8_t, kLookbackBytes + 1> lookback{};
  int32_t savePoint = 0;
  std::minstd_rand random;
  std::vector<LoopingChannel> loops;
};

struct RollbackHistory {
  int32_t capacity = kDefaultRollbackPages; // `rollbackpages`; 0 turns rollback off
  bool keeping = true;                      // `rollbackoff` / `rollbackon`
  // The ring: pages[(oldest + i) % pages.size()] for i < count, oldest first.
  std::vector<RollbackPage> pages;
  int32_t oldest = 0;
  int32_t count = 0;
  // Where the player stands: count when playing on, i < count after stepping back to page i.
  int32_t standing = 0;
  // The save point whose page the next save point keeps: the player waited since it was taken.
  uint32_t waitsAtSavePoint = 0;
  bool savePointKept = true; // the current save point is already in the ring (or is not a page)
  SavePointExtras current;   // the extras of the current save point
};

// Called by the save point before it moves on: keeps the page of the save
// point it leaves when the player waited on that page.
void KeepPageBeforeSavePoint(Engine& engine);
// Called when the state block of a save point is written: notes the extras
// that belong with it.
void NoteSavePointExtras(Engine& engine);
// Steps back one page when one is kept: the page's state is restored as a load
// restores a slot (without its effects), and the waits end as after a load. False when there is no
// earlier page.
bool StepBack(Engine& engine);
// Forgets every kept page: a reset, a load, the define block.
void ClearRollback(Engine& engine);
// Whether the engine waits for the player where a step back may start (a click
// wait, a choice or a button wait, not a menu or dialog over them).
bool StepBackAllowed(const Engine& engine);
