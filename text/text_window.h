#pragma once
// The text window's cursor, which tells the interpreter when a page is empty.
#include <string>

struct Engine;

// Font names are CP932.
struct FontSettings {
  std::string defaultFont;  // set by `defaultfont`; empty: the standard Gothic face
  std::string userFont;     // chosen in the menu
  std::string currentFont;
};

struct TextWindow {
  int curCol = 0;
  int curRow = 0;
};

// Restores the run-time defaults of the text window, text display, click
// cursor, skip and auto modes, text colours and fonts.
void ResetTextDefaults(Engine& engine);
// Loads the two click-wait cursors.
void LoadClickCursors(Engine& engine);
// Ends the current row: the cursor moves to the start of the next one.
void NewLine(Engine& engine);
// Empties the text page: the window background is redrawn and the text layer cleared.
void ClearTextPage(Engine& engine);
