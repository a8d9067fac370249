#pragma once
// Colours and voices of choices (`selectcolor`, `selectvoice`). A full restart
// restores these defaults.
#include <array>
#include <cstdint>
#include <string>

struct ChoiceSettings {
  int32_t highlightColour = 0xFFFFFF; // the item under the pointer
  int32_t normalColour = 0xAAAAAA;
  // Sound files (CP932): the choice is shown, the highlight moves, an item is chosen.
  std::array<std::string, 3> voices;
};
