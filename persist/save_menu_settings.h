#pragma once
// The save/load list as the define block sets it up (`savenumber`, `savename`).
// A full restart restores the defaults.
#include <cstdint>
#include <string>

struct SaveMenuSettings {
  int32_t slotCount = 9;
  std::string saveTitle; // CP932; "＜セーブ＞"
  std::string loadTitle; // "＜ロード＞"
  std::string slotLabel; // "しおり", followed by the slot number in the list
  // `loadgosub`: the label run as a subroutine after every successful load; empty: none.
  std::string loadGosubLabel;
};

SaveMenuSettings DefaultSaveMenuSettings();
