#pragma once
// The page buttons of the lookback: up highlighted, up normal, down
// highlighted, down normal, loaded from the tags of the define block.
#include <array>

#include "graphics/surface.h"

struct Engine;

struct LookbackButtons {
  std::array<Surface, 4> pictures;
  // The picture is the 2 x 2 black stand-in of a default file that is missing;
  // the lookback leaves such a button out.
  std::array<bool, 4> standIn{};
};

// After the define block: loads the four pictures from their tags. The
// defaults (no `lookbackbutton`) need not exist; a missing one becomes a 2 x 2
// black picture. Pictures the block named follow the usual loading rules.
void LoadLookbackButtons(Engine& engine);
