#pragma once
// How the lookback looks (`lookbackcolor`, `lookbackbutton`, `lookbackvoice`).
// A full restart restores these defaults.
#include <array>
#include <cstdint>
#include <string>

// Button pictures: up highlighted, up normal, down highlighted, down normal.
constexpr std::array<const char*, 4> kDefaultLookbackButtons = {"uoncur.bmp", "uoffcur.bmp", "doncur.bmp",
                                                                "doffcur.bmp"};

struct LookbackSettings {
  int32_t textColour = 0xFFFF40;
  std::array<std::string, 4> buttonTags; // image tags (CP932); the pictures are loaded from them
  bool buttonsGiven = false;             // `lookbackbutton` named them; otherwise the defaults, quietly
  std::string pageVoice;                 // played at every page turn
};

// After the define block: the default button pictures unless the block named its own.
void ChooseLookbackButtons(LookbackSettings& settings);
