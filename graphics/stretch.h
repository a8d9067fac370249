#pragma once
// Stretching a rectangle of one picture over a rectangle of another.
#include <cstdint>

#include "graphics/surface.h"

// Draws the source rectangle (sx, sy, sw, sh) scaled to (dx, dy, dw, dh) of the
// 24-bit target, each target pixel taking the nearest source pixel at or
// before its position. 24- and 8-bit sources. Target pixels outside the target,
// or whose source pixel lies outside the source, are left alone. Sizes of 0 or
// less draw nothing.
void StretchRect(const Surface& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, Surface& target,
                 int32_t dx, int32_t dy, int32_t dw, int32_t dh);
