#pragma once
// The text window: the rectangle that is dimmed or covered by a window picture,
// the grid of character cells text is drawn into, and the operations that
// show, hide and clear it. The text of the current page lives in the text
// layer of the screen surfaces (colour and coverage per pixel).
#include <cstdint>
#include <string>

#include "graphics/dirty_rect.h"
#include "graphics/surface.h"

struct Engine;

// Font names are CP932.
struct FontSettings {
  std::string defaultFont; // set by `defaultfont`; empty: the standard Gothic face
  std::string userFont;    // chosen in the menu; set to the default font by `game`
  std::string currentFont; // the face glyphs are drawn with; the user font from each page on
};

struct TextWindow {
  // The text grid: cell (0, 0) at (textX, textY), a character cell's size,
  // the distance between cell origins, and how glyphs are drawn (also used by
  // text pictures).
  int32_t textX = 8;
  int32_t textY = 16;
  int32_t columns = 23;
  int32_t rows = 16;
  int32_t glyphW = 26;
  int32_t glyphH = 26;
  int32_t pitchX = 26;
  int32_t pitchY = 28;
  int32_t speed = 20; // ms per character; -1: the menu's speed
  int32_t bold = 1;   // glyphs are drawn heavy
  int32_t shadow = 1; // each glyph darkens the pixel to its right
  // The window rectangle (inclusive corners) and its background: a colour
  // multiplied over it, or -1 when the window picture covers it.
  int32_t windowColour = 0x999999;
  Surface windowPicture; // its tag is the picture's image tag
  int32_t winX1 = 0;
  int32_t winY1 = 0;
  int32_t winX2 = 640; // the screen's width and height after a reset
  int32_t winY2 = 480;
  int curCol = 0;
  int curRow = 0;
  int curHalf = 0;         // 1: the cursor stands half a cell past curCol (after half-width text)
  bool rowWrapped = false; // the row was begun by wrapping: a half-width space at its start is dropped
  int32_t shown = 0;         // the window is on the screen now
  int32_t inComposition = 0; // the composition of the screen draws the window
  int32_t eraseOnEffect = 1; // `erasetextwindow`: picture commands hide the window before their effect
  int32_t textMode = 1;      // `textmode`: 0 means no text may be shown
  int32_t windowBack = 0;    // `windowback`: composed under the low sprites; never reset
  int32_t colourR = 255;     // the text colour
  int32_t colourG = 255;
  int32_t colourB = 255;
};

// The pixel x of a position counted in half cells from the row's start: a
// cell's second half starts half a glyph in, where the second of two
// one-byte characters drawn together in a cell lies.
inline int64_t HalfCellX(const TextWindow& w, int64_t halves) {
  return int64_t(w.textX) + halves / 2 * w.pitchX + halves % 2 * (w.glyphW / 2);
}
// The pixel x of the text cursor.
inline int64_t CursorX(const TextWindow& w) { return HalfCellX(w, 2 * int64_t(w.curCol) + w.curHalf); }

// The text grid and window a script or a save may set: glyph sizes up to a
// side no screen exceeds (a glyph is rendered at three times its size each
// way, so this bounds what drawing it allocates), pitches, counts and window
// corners within the largest surface's side.
constexpr int32_t kLargestGlyphSide = 1024;
constexpr int32_t kLargestTextExtent = 32767;
// True when the grid's glyph sizes (0 to kLargestGlyphSide), pitches (either
// sign), column and row counts (0 up) and window corners (either sign) lie
// within those limits.
bool TextGeometryWithinLimits(const TextWindow& w);

// Restores the run-time defaults of the text window, text display, click
// cursor, skip and auto modes, text colours and fonts, and clears the text layer.
void ResetTextDefaults(Engine& engine);
// Fills the text layer black and clears its coverage.
void ClearTextLayer(Engine& engine);
// Draws the text window layer (background and text of the page) into the
// work surface, clipped to the rectangle when one is given.
void DrawTextWindow(Engine& engine, const ScreenRect* clip);
// Draws the window background over (x1, y1)-(x2, y2) of the target: the window
// picture, or the window colour multiplied over the pixels. Marks the window shown.
void DrawWindowBackground(Engine& engine, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Surface& target);
// Loads the two click-wait cursors.
void LoadClickCursors(Engine& engine);
// Puts the window on the screen with the window effect.
void ShowTextWindow(Engine& engine);
// Hides the text window with the window effect, when it is shown and picture
// commands erase it; picture commands call it before they compose their screen.
void HideTextWindow(Engine& engine);
// The same with the erase flag forced on for this call (`textoff`, `setwindow`).
void ForceHideTextWindow(Engine& engine);
// Ends the current row: the cursor moves to the start of the next one.
void NewLine(Engine& engine);
// Empties the text page: the cursor goes home, the text layer is cleared, the
// current face becomes the user font, and a shown window is redrawn empty.
void ClearTextPage(Engine& engine);
// The text colour as 0xRRGGBB.
inline uint32_t TextColour(const TextWindow& w) {
  return (uint32_t(w.colourR & 0xFF) << 16) | (uint32_t(w.colourG & 0xFF) << 8) | uint32_t(w.colourB & 0xFF);
}
