#pragma once
// Drawing one surface onto another with the source's transparency mode and opacity.
#include <cstdint>

#include "graphics/dirty_rect.h"
#include "graphics/surface.h"

struct Engine;

// Draws the source's current cell with its top-left corner at (x, y) of the
// 24-bit target. The clip rectangle (or the whole target when null) is raised
// to 0 at the top-left and cut to the screen size and the target at the
// bottom-right. 24- and 8-bit sources are drawn; other bit depths, and a
// current cell outside the picture, draw nothing.
//   mode 1 (alpha, 24-bit only): the right half of each cell is the mask; black
//          is opaque, white transparent; an opacity scales the mask.
//   modes 0, 2, 4: pixels equal to the key colour are skipped (mode 0: the
//          picture's top-left pixel, mode 4: its top-right pixel, mode 2: the
//          key colour, or the key index for 8-bit pictures).
//   mode 3 and any other: no key.
// Drawn pixels are copied when the opacity is -1, else blended with it.
void DrawSurface(const Surface& source, Surface& target, const ScreenRect* clip, int32_t x, int32_t y,
                 int32_t screenWidth, int32_t screenHeight);
// The same with the engine's screen size.
void DrawSurface(Engine& engine, const Surface& source, Surface& target, const ScreenRect* clip, int32_t x,
                 int32_t y);

// Whether DrawSurface draws anything of this source: a 24- or 8-bit picture
// (alpha only for 24-bit) whose current cell lies inside it.
bool IsDrawable(const Surface& source);
