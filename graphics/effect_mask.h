#pragma once
// The mask pictures of the mask wipe and the mask cross-fade.
#include <string_view>

#include "graphics/surface.h"

struct Engine;

// Covers the screen-sized 24-bit target with copies of the mask's display
// area side by side from the top-left corner. Each pixel gets the mask's
// first (blue) byte in all three of its bytes, so that the effects read one
// mask byte per picture byte. False, leaving the target alone, when the mask
// holds no picture.
bool TileEffectMask(const Surface& mask, Surface& target);

// Loads the mask picture named by the tag and tiles it into the target; false
// when no picture loaded (possible only where missing pictures are not errors).
bool LoadAndTileEffectMask(Engine& engine, std::string_view tag, Surface& target);
