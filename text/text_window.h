#pragma once
// The text window's cursor, which tells the interpreter when a page is empty.
#include <cstdint>
#include <string>

#include "graphics/dirty_rect.h"

struct Engine;

// Font names are CP932.
struct FontSettings {
  std::string defaultFont;  // set by `defaultfont`; empty: the standard Gothic face
  std::string userFont;     // chosen in the menu
  std::string currentFont;
};

struct TextWindow {
  // The text grid: a character cell's size, the distance between cell
  // origins, and how glyphs are drawn (also used by text pictures).
  int32_t glyphW = 26;
  int32_t glyphH = 26;
  int32_t pitchX = 26;
  int32_t pitchY = 28;
  int32_t bold = 1;    // glyphs are drawn heavy
  int32_t shadow = 1;  // each glyph darkens the pixel to its right
  int curCol = 0;
  int curRow = 0;
  int32_t shown = 0;          // the window is on the screen now
  int32_t inComposition = 0;  // the composition of the screen draws the window
  int32_t windowBack = 0;     // `windowback`: composed under the low sprites; never reset
};

// Restores the run-time defaults of the text window, text display, click
// cursor, skip and auto modes, text colours and fonts.
void ResetTextDefaults(Engine& engine);
// Draws the text window layer (background and text of the page) into the
// work surface, clipped to the rectangle when one is given.
void DrawTextWindow(Engine& engine, const ScreenRect* clip);
// Loads the two click-wait cursors.
void LoadClickCursors(Engine& engine);
// Hides the text window with the window effect, when it is shown and picture
// commands erase it; picture commands call it before they compose their screen.
void HideTextWindow(Engine& engine);
// Ends the current row: the cursor moves to the start of the next one.
void NewLine(Engine& engine);
// Empties the text page: the window background is redrawn and the text layer cleared.
void ClearTextPage(Engine& engine);
