#pragma once
// Composition of the screen from its layers, and the flush that shows it.
#include <cstdint>

#include "graphics/dirty_rect.h"

struct Engine;

// Composes the rectangle (the whole screen when null) into the work surface:
// background, sprites above HumanZ, standing pictures, the text window when it
// sits behind the sprites, sprites from HumanZ down to 0, the screen filters,
// bars and numbers, and the text window on top otherwise.
void Compose(Engine& engine, const ScreenRect* rect);
// Composes the dirty region, then shows it with the effect numbered in the
// effect table (1: the cut).
void FlushScreen(Engine& engine, int32_t effectNumber);
