#pragma once
// The two animated cursors shown while the text waits for a click, and the
// screen under the one shown, kept so that it can be put back.
#include <array>
#include <cstdint>
#include <string_view>

#include "graphics/surface.h"

struct Engine;

struct ClickCursors {
  std::array<Surface, 2> cursors; // 0: the click wait, 1: the page wait
  // `setcursor` (relative: offset from the next cell) or `abssetcursor` (absolute screen position).
  std::array<int32_t, 2> offsetX{};
  std::array<int32_t, 2> offsetY{};
  std::array<bool, 2> relative{true, true};
  // While a cursor is shown: the screen under it (one pixel wider on each side) and where it was.
  Surface background;
  bool backgroundSaved = false;
  int32_t backgroundX = 0;
  int32_t backgroundY = 0;
  uint32_t lastStep = 0; // when the cursor was last drawn
  bool drawn = false;    // drawn once in the current wait
};

// The tag of cursor 0 or 1 after a game reset.
std::string_view DefaultClickCursorTag(int index);
// Loads cursor 0 or 1 from the tag (CP932) with its offsets; a game reset
// loads the default tags with offsets 0, relative.
void SetClickCursor(Engine& engine, int index, std::string_view tag, int32_t x, int32_t y, bool relative);
// Keeps the screen under the cursor of the wait kind at (x, y).
void SaveCursorBackground(Engine& engine, int32_t kind, int32_t x, int32_t y);
// Puts the kept screen back into the display surface and the window.
void RestoreCursorBackground(Engine& engine);
// One pass of the cursor animation of a click wait: a cursor of two or more
// cells is drawn when the wait begins and at every step of its interval.
void AnimateClickCursor(Engine& engine, int32_t kind);
// Milliseconds until the cursor's next step (UINT32_MAX: it never steps).
uint32_t CursorIdleMs(Engine& engine, int32_t kind);
