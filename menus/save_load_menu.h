#pragma once
// The list of save slots the system menu shows for saving and loading.
#include <cstdint>
#include <string>

struct Engine;

// The most slots the list can number ("１" to "２０"); a larger `savenumber`
// is kept as set but only these are shown.
constexpr int32_t kMaxListedSlots = 20;

constexpr int kSaveMode = 1;
constexpr int kLoadMode = 0;

// Shows the slot list in save (1) or load (0) mode over the dimmed screen and
// waits: returns the chosen slot index (0-based, file number + 1) with label
// set to the slot's label and number (CP932), or -1 when the player cancelled.
int ShowSaveLoadMenu(Engine& engine, int mode, std::string& label);

// The text of slot i's line (CP932), and whether its file exists.
struct SlotLine {
  std::string text;
  bool hasFile = false;
};
SlotLine BuildSlotLine(Engine& engine, int32_t slotIndex, int32_t shownSlots);
// How many slots the list shows for `savenumber` n: n limited to 1..20.
int32_t ListedSlotCount(int32_t slotCount);
