#pragma once
// Printing script text into the text window, with its markers, its click and
// page waits, the text links of a page and the lookback history it records.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

struct Engine;

// Kinds of click wait; they choose the click cursor.
constexpr int32_t kNoCursorWait = 0; // `click`, `clickpos`: no cursor
constexpr int32_t kClickWait = 1;    // `@`: cursor 0
constexpr int32_t kPageWait = 2;     // `\`: cursor 1

constexpr int kLinkTableSize = 256;

// Text links of the current page, as `<`n ... `>` mark them; the text-button
// wait reads them.
struct TextLink {
  int32_t number = 0;
  int32_t startX = 0;
  int32_t y = 0; // top of the row
  int32_t endX = 0;
};
struct TextLinkTable {
  std::array<TextLink, kLinkTableSize> links{};
  int32_t count = 0;
};

// The history of the text shown, page by page: 0x01 starts a page, a drawn
// character is its two bytes, 0x0A ends a row. Unwritten bytes are spaces.
constexpr int kLookbackBytes = 10000;
constexpr int kLookbackLimit = 8500; // a page marker written at or past this restarts the history
struct LookbackBuffer {
  std::array<uint8_t, kLookbackBytes + 1> bytes{}; // the last byte is always 0
  int32_t position = 0;                            // where the next byte goes
  bool marked = false;                             // a page marker was written and nothing since
  bool recording = true;                           // `lookbackon` / `lookbackoff`
};

// A half-width character drawn alone in the first half of a cell: when the
// next one lands in the second half, the cell is put back as it was under
// them and both are drawn together, as one cell of two one-byte characters.
struct HalfCellPending {
  bool active = false;
  uint8_t first = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t row = 0;
  uint32_t colour = 0;
  int32_t underX = 0; // the saved rectangle (the cell and the pixels its shadow falls on), cut to the display
  int32_t underY = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> under; // its pixels, 3 bytes each, rows top-down; reused
};

struct TextDisplay {
  bool linePage = false;    // `linepage`: every text line ends with a page wait
  bool lineShowing = false; // a text line is being drawn (a step-back key then acts as a click)
  // `autoclick`: every click wait ends by itself after this many ms (0: off).
  int32_t autoClickMs = 0;
  int32_t waitKind = kNoCursorWait; // the click wait in progress; cleared when it ends
  int32_t lineCharacters = 0;       // characters of the last line (auto mode's time per character)
  int32_t cursorX = 0;              // where the click cursor is drawn in the current wait
  int32_t cursorY = 0;
  bool waitInterrupted = false; // the last click wait was ended by the right-click routine, a reset or a load
  TextLinkTable links;
  LookbackBuffer lookback;
  HalfCellPending halfCell;
  bool rubyOn = false; // `rubyon`: (base/reading) shows the reading above the base; off after a reset
};

// Shows one text line in the text window: shows the window when it is hidden,
// prints its characters from the text cursor on at the text speed, breaking
// rows with the kinsoku rules, and carries out its markers and waits.
void DisplayTextLine(Engine& engine, std::string_view line);

// The click wait of `@` (kind 1), `\` (kind 2) and `click` (kind 0): ends at a
// click, Space or Enter, Ctrl, skip mode, auto mode's time or autoclick's.
// True when the wait was interrupted and the line must end.
bool ClickWait(Engine& engine, int32_t kind);
// Milliseconds after the start of a wait that auto mode ends it: the automode
// time, or a negative time per character of the last line.
int64_t AutoModeMs(Engine& engine);

// A game reset of the display state: autoclick off, no wait, the link table
// and the lookback history emptied, recording on.
void ResetTextDisplay(Engine& engine);

// The lookback history.
void CommitLookbackPage(Engine& engine);
void ClearLookback(Engine& engine);
void AppendLookbackCharacter(Engine& engine, uint8_t first, uint8_t second);
void AppendLookbackLineFeed(Engine& engine);
// Pure forms on the buffer alone.
void CommitLookbackPage(LookbackBuffer& buffer);
void ClearLookback(LookbackBuffer& buffer);
void AppendLookbackBytes(LookbackBuffer& buffer, const uint8_t* bytes, int32_t count);
