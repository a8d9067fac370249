// The text window's commands: its geometry and background (setwindow,
// setwindow2), showing, hiding and clearing it, the text cursor, printing a
// string, and reading the cursor's pixel position. Each reads its parameters
// first, then acts in the order the command prescribes.
#include <algorithm>
#include <climits>

#include "core/engine.h"
#include "core/main_loop.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "core/variables.h"
#include "graphics/compose.h"
#include "graphics/effect.h"
#include "graphics/picture_loader.h"
#include "text/text_display.h"
#include "text/text_window.h"

namespace {

// The script character at the cursor, without moving it; the cursor must lie inside the buffer.
inline char At(const Engine& engine) { return engine.script.buffer[size_t(engine.script.cursor)]; }

// A window background: a colour "#rrggbb", or a picture tag.
struct WindowBackground {
  // Selects which of the other two members holds a value: colour when true, tag when false.
  bool isColour = true;
  int32_t colour = 0;
  StringParam tag;
};

// Parses without touching the window, so that `setwindow` can read its remaining parameters before
// anything changes.
WindowBackground ReadWindowBackground(Engine& engine) {
  WindowBackground background;
  SkipBlanks(engine);
  if (At(engine) == '#') {
    // The digits start one past the '#'. ReadColour gets a position by value, so the cursor is
    // moved here by 7: the '#' and six digits.
    background.colour = ReadColour(engine, engine.script.cursor + 1);
    engine.script.cursor += 7;
    SkipBlanks(engine);
  } else {
    background.isColour = false;
    background.tag = ReadStringParam(engine);
  }
  return background;
}

// Stores the background: a colour releases the picture, a picture is loaded.
void ApplyWindowBackground(Engine& engine, const WindowBackground& background) {
  TextWindow& w = engine.textWindow;
  if (background.isColour) {
    w.windowColour = background.colour;
    // With a colour set the picture is no longer drawn, so its surface is released at once.
    FreeSurface(w.windowPicture);
    return;
  }
  // The value -1 sends DrawWindowBackground down its picture branch, which draws nothing when the
  // surface holds no picture.
  w.windowColour = -1;
  LoadPictureJpegRetry(engine, w.windowPicture, background.tag.view());
}

// The parameters gathered before the window changes. x2 and y2 are given in the script for a
// colour background alone; with a picture they stay 0 and the corner comes from the picture's
// size.
struct SetWindowParams {
  int32_t textX, textY, columns, rows, glyphW, glyphH, spacingX, spacingY, speed, bold, shadow;
  WindowBackground background;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

[[noreturn]] void FailWindowGeometry(Engine& engine) {
  ScriptFail(engine, "エラー", "setwindowの縦横文字数指定が間違っています。");
}

// The grid the parameters read so far make, in full width so that a pitch
// beyond the limits is seen before it wraps.
TextWindow GridOf(const SetWindowParams& p) {
  TextWindow grid;
  grid.columns = p.columns;
  grid.rows = p.rows;
  grid.glyphW = p.glyphW;
  grid.glyphH = p.glyphH;
  const int64_t pitchX = int64_t(p.glyphW) + p.spacingX, pitchY = int64_t(p.glyphH) + p.spacingY;
  grid.pitchX = int32_t(std::clamp<int64_t>(pitchX, INT32_MIN, INT32_MAX));
  grid.pitchY = int32_t(std::clamp<int64_t>(pitchY, INT32_MIN, INT32_MAX));
  grid.winX1 = grid.winY1 = grid.winX2 = grid.winY2 = 0;
  return grid;
}

void CmdSetWindow(Engine& engine) {
  SetWindowParams p{};
  int32_t* numbers[] = {&p.textX,    &p.textY,    &p.columns, &p.rows, &p.glyphW, &p.glyphH,
                        &p.spacingX, &p.spacingY, &p.speed,   &p.bold, &p.shadow};
  for (size_t i = 0; i < std::size(numbers); ++i) {
    if (i > 0) ExpectComma(engine);
    *numbers[i] = ReadNumberParam(engine);
    if (i == 3 && (p.columns < 0 || p.rows < 0)) FailWindowGeometry(engine);
    // Sizes no screen has are refused before anything is drawn or allocated for them.
    if (i == 7 && !TextGeometryWithinLimits(GridOf(p))) FailWindowGeometry(engine);
  }
  ExpectComma(engine);
  p.background = ReadWindowBackground(engine);
  ExpectComma(engine);
  p.x1 = ReadNumberParam(engine);
  ExpectComma(engine);
  p.y1 = ReadNumberParam(engine);
  if (p.background.isColour) {
    ExpectComma(engine);
    p.x2 = ReadNumberParam(engine);
    ExpectComma(engine);
    p.y2 = ReadNumberParam(engine);
  }
  for (const int32_t corner : {p.x1, p.y1, p.x2, p.y2})
    if (corner < -kLargestTextExtent || corner > kLargestTextExtent) FailWindowGeometry(engine);

  ForceHideTextWindow(engine);
  ClearTextPage(engine);
  ClearLookback(engine);
  TextWindow& w = engine.textWindow;
  w.textX = p.textX;
  w.textY = p.textY;
  w.columns = p.columns;
  w.rows = p.rows;
  w.glyphW = p.glyphW;
  w.glyphH = p.glyphH;
  w.pitchX = int32_t(uint32_t(p.glyphW) + uint32_t(p.spacingX));
  w.pitchY = int32_t(uint32_t(p.glyphH) + uint32_t(p.spacingY));
  w.speed = p.speed;
  w.bold = p.bold;
  w.shadow = p.shadow;
  ApplyWindowBackground(engine, p.background);
  w.winX1 = p.x1;
  w.winY1 = p.y1;
  if (p.background.isColour) {
    w.winX2 = p.x2;
    w.winY2 = p.y2;
  } else {
    // Far off the screen a corner is the same as at the limit.
    w.winX2 = int32_t(std::min<int64_t>(int64_t(p.x1) + DisplayWidth(w.windowPicture) - 1, kLargestTextExtent));
    w.winY2 = int32_t(std::min<int64_t>(int64_t(p.y1) + DisplayHeight(w.windowPicture) - 1, kLargestTextExtent));
  }
  PresentWholeDisplay(engine);
}

// Only the background changes; the window is drawn anew at once.
void CmdSetWindow2(Engine& engine) {
  // The corners keep their values even when a new picture has another size.
  const WindowBackground background = ReadWindowBackground(engine);
  ApplyWindowBackground(engine, background);
  TextWindow& w = engine.textWindow;
  // The work surface is composed without the window and the window drawn
  // over it once: drawing it over a screen that already holds it would
  // darken the background twice.
  const ScreenRect rect{w.winX1, w.winY1, w.winX2 + 2, w.winY2 + 2};
  const int32_t inComposition = w.inComposition;
  w.inComposition = 0;
  Compose(engine, &rect);
  w.inComposition = inComposition;
  // Draws the page's text as well as the background, so text already written survives the change.
  DrawTextWindow(engine, nullptr);
  RunEffect(engine, 1, 0, {}, nullptr);
  PresentWholeDisplay(engine);
}

void CmdTextOff(Engine& engine) { ForceHideTextWindow(engine); }

// An empty line shows the window if it is hidden and then ends at once. Like any line end it also
// moves to the next row when the cursor is not in column 0.
void CmdTextOn(Engine& engine) { DisplayTextLine(engine, ""); }

void CmdTextClear(Engine& engine) {
  // The page must be committed while it is still there, the same order as after a page wait.
  CommitLookbackPage(engine);
  ClearTextPage(engine);
}

void CmdEraseTextWindow(Engine& engine) { engine.textWindow.eraseOnEffect = ReadNumberParam(engine); }

void CmdTextMode(Engine& engine) {
  const int32_t mode = ReadNumberParam(engine);
  // The window is hidden before the mode changes. HideTextWindow obeys the erase flag, so with
  // `erasetextwindow` 0 it stays.
  if (engine.textWindow.shown) HideTextWindow(engine);
  engine.textWindow.textMode = mode;
}

void CmdLocate(Engine& engine) {
  const int32_t column = ReadNumberParam(engine);
  ExpectComma(engine);
  const int32_t row = ReadNumberParam(engine);
  engine.textWindow.curCol = column;
  engine.textWindow.curHalf = 0;
  engine.textWindow.curRow = row;
}

void CmdPutText(Engine& engine) {
  const StringParam text = ReadStringParam(engine);
  DisplayTextLine(engine, text.view());
  // DisplayTextLine returns early when a reset is due but does not carry it out, so that happens
  // here.
  if (engine.life.systemResetRequest) GameReset(engine);
}

void CmdBr(Engine& engine) { NewLine(engine); }

// Two numeric variables; one that does not begin with '%' is the command's syntax error.
void ReadTwoNumericTargets(Engine& engine, const char* messageUtf8, int32_t& first, int32_t& second) {
  int32_t* targets[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    if (i > 0) ExpectComma(engine);
    SkipBlanks(engine);
    if (At(engine) != '%') ScriptFail(engine, "構文エラー", messageUtf8);
    // Past the '%' the variable's number is read as an ordinary number parameter, then checked as
    // an index.
    ++engine.script.cursor;
    *targets[i] = CheckVariableIndex(engine, ReadNumberParam(engine));
  }
}

// Keeps the low 32 bits, so 2147483648 is stored as -2147483648. The index must have been checked
// already.
void StoreWrapped(Engine& engine, int32_t index, int64_t value) {
  engine.vars.numbers[size_t(index)] = int32_t(uint32_t(uint64_t(value)));
}

void CmdGetCursorPos(Engine& engine) {
  int32_t xVar = 0, yVar = 0;
  ReadTwoNumericTargets(engine, "getcurposの第１，２引数は数字変数です。", xVar, yVar);
  const TextWindow& w = engine.textWindow;
  StoreWrapped(engine, xVar, CursorX(w));
  StoreWrapped(engine, yVar, int64_t(w.textY) + int64_t(w.curRow) * w.pitchY);
}

void CmdGetNextLine(Engine& engine) {
  int32_t xVar = 0, yVar = 0;
  ReadTwoNumericTargets(engine, "getnextlineの第１，２引数は数字変数です。", xVar, yVar);
  const TextWindow& w = engine.textWindow;
  StoreWrapped(engine, xVar, w.textX);
  // Computes the start of the following row without moving the cursor: on row 2 of the default
  // grid, 16 + 3 * 28 = 100.
  StoreWrapped(engine, yVar, int64_t(w.textY) + (int64_t(w.curRow) + 1) * w.pitchY);
}

} // namespace

namespace {

constexpr CommandEntry kTextWindowCommands[] = {
    {"setwindow", CommandClass::RunOnly, "n,n,n,n,n,n,n,n,n,n,n,(c,n,n,n,n|i,n,n)", CmdSetWindow},
    {"setwindow2", CommandClass::RunOnly, "(c|i)", CmdSetWindow2},
    {"textoff", CommandClass::RunOnly, "", CmdTextOff},
    {"texton", CommandClass::RunOnly, "", CmdTextOn},
    {"textclear", CommandClass::RunOnly, "", CmdTextClear},
    {"erasetextwindow", CommandClass::RunOnly, "n", CmdEraseTextWindow},
    {"textmode", CommandClass::RunOnly, "n", CmdTextMode},
    {"locate", CommandClass::RunOnly, "n,n", CmdLocate},
    {"puttext", CommandClass::RunOnly, "s", CmdPutText},
    {"br", CommandClass::RunOnly, "", CmdBr},
    {"getcursorpos", CommandClass::RunOnly, "%,%", CmdGetCursorPos},
    {"getnextline", CommandClass::RunOnly, "%,%", CmdGetNextLine},
};

} // namespace

CommandTable TextWindowCommands() { return kTextWindowCommands; }
