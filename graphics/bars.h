#pragma once
// The bars and printed numbers drawn over the composed scene.
#include "graphics/dirty_rect.h"

struct Engine;

// Draw the bars / numbers that meet the rectangle into the work surface.
void DrawBars(Engine& engine, const ScreenRect& rect);
void DrawNumbers(Engine& engine, const ScreenRect& rect);
