#pragma once
// The pending dirty region of the screen: what the next composition redraws.
#include <cstdint>

struct Engine;

// A rectangle of inclusive screen coordinates, (x1, y1) top-left to (x2, y2) bottom-right.
struct ScreenRect {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
};

// All four values zero means empty. A picture at (x, y) of display size w x h
// is marked as (x, y, x + w + 1, y + h + 1).
using DirtyRect = ScreenRect;

inline bool IsEmpty(const DirtyRect& r) { return r.x1 == 0 && r.y1 == 0 && r.x2 == 0 && r.y2 == 0; }
inline void EmptyDirtyRect(DirtyRect& r) { r = DirtyRect{}; }

// Widens the region by the rectangle (or sets it when empty), then clamps it:
// x1, y1 to at least 0, x2 to at most screenWidth - 1, y2 to at most screenHeight - 1.
void WidenDirtyRect(DirtyRect& dirty, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t screenWidth,
                    int32_t screenHeight);
// The same on the engine's region with the screen size.
void MarkDirty(Engine& engine, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
