// The commands of the text display: the text speed, autoclick, the click
// cursors, the lookback history, the kind of the last textgosub wait, and the
// click waits without text (`click`, `clickpos`).
#include <string>

#include "core/engine.h"
#include "core/main_loop.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "core/value_commands.h"
#include "text/text_display.h"

namespace {

// A speed of -1 selects the menu's speed in CharacterDelay; any other negative value draws text
// without a delay.
void CmdTextSpeed(Engine& engine) { engine.textWindow.speed = ReadNumberParam(engine); }

// autoclick ms: every click wait ends after ms (0: off); it also selects the
// normal display format, in which `@` waits.
void CmdAutoClick(Engine& engine) {
  const int32_t ms = ReadNumberParam(engine);
  engine.textDisplay.autoClickMs = ms > 0 ? ms : 0;
  engine.textSettings.pageMode = false;
}

struct CursorParams {
  int32_t index = 0;
  std::string tag;
  int32_t x = 0;
  int32_t y = 0;
};

CursorParams ReadCursorParams(Engine& engine) {
  CursorParams p;
  // The reads are separate statements because each consumes the next part of the script; as
  // arguments of one call their order would not be fixed.
  p.index = ReadNumberParam(engine);
  ExpectComma(engine);
  p.tag = ReadStringParam(engine).view();
  ExpectComma(engine);
  p.x = ReadNumberParam(engine);
  ExpectComma(engine);
  p.y = ReadNumberParam(engine);
  return p;
}

void SetCursorCommand(Engine& engine, bool relative) {
  const CursorParams p = ReadCursorParams(engine);
  // PlaceClickCursor uses entry 1 for a page wait and entry 0 for the other kinds, so no other
  // index has a meaning.
  if (p.index != 0 && p.index != 1)
    ScriptFail(engine, "エラー", "カーソルは０（通常）と１（クリック消去用）です。");
  // A relative cursor is offset from the next cell, an absolute one is placed at x, y itself: with
  // the next cell at 100 and x = 8, it is drawn at 108 or at 8.
  SetClickCursor(engine, p.index, p.tag, p.x, p.y, relative);
}

void CmdSetCursor(Engine& engine) { SetCursorCommand(engine, true); }
void CmdAbsSetCursor(Engine& engine) { SetCursorCommand(engine, false); }

// Repeating the command adds no empty pages: nothing is written when the last entry is already a
// marker, or while recording is off.
void CmdTextCommit(Engine& engine) { CommitLookbackPage(engine); }
void CmdLookbackOn(Engine& engine) { engine.textDisplay.lookback.recording = true; }
void CmdLookbackOff(Engine& engine) { engine.textDisplay.lookback.recording = false; }
// While recording is off this still empties the buffer, but no page marker is written into it.
void CmdLookbackFlush(Engine& engine) { ClearLookback(engine); }

void CmdIsPage(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "ispageの引数は数字変数です。");
  // RunWaitMarker passes kPageWaitKind to the textgosub call for a page wait and kClickWaitKind
  // for a click wait; only the former yields 1.
  engine.vars.numbers[index] = engine.control.textGosubKind == kPageWaitKind ? 1 : 0;
}

// The click wait without text: a right click does nothing meanwhile. A reset
// asked for during the wait happens afterwards.
void ClickWithoutText(Engine& engine) {
  // A reference, so the assignments below change the setting itself, and it has to be put back
  // after the wait.
  int32_t& mode = engine.systemMenuSettings.rightClickMode;
  const int32_t savedMode = mode;
  mode = kRightClickNothing;
  ClickWait(engine, engine.textDisplay.waitKind);
  // The mode is restored before a possible GameReset, so the saved value cannot overwrite what the
  // reset leaves there.
  mode = savedMode;
  if (engine.life.systemResetRequest) {
    // Cleared first, so that the same request is not carried out again later.
    engine.life.systemResetRequest = 0;
    GameReset(engine);
  }
  engine.saves.justLoaded = false;
}

void CmdClick(Engine& engine) { ClickWithoutText(engine); }

void CmdClickPos(Engine& engine) {
  const int32_t xIndex = ReadNumericTarget(engine, "clickposの第一引数は数字変数です。");
  ExpectComma(engine);
  const int32_t yIndex = ReadNumericTarget(engine, "clickposの第ニ引数は数字変数です。");
  // Both targets are read before the wait, while the coordinates are taken after it. If both name
  // the same variable, it ends up with y.
  ClickWithoutText(engine);
  engine.vars.numbers[xIndex] = engine.input.clickX;
  engine.vars.numbers[yIndex] = engine.input.clickY;
}

} // namespace

namespace {

// DisplayTextLine tries RunRuby at a `(` only while this is set; otherwise the parenthesis is
// drawn as an ordinary character.
void CmdRubyOn(Engine& engine) { engine.textDisplay.rubyOn = true; }
void CmdRubyOff(Engine& engine) { engine.textDisplay.rubyOn = false; }

// As in the define table, the parameter column follows the handler's reads; `%` stands where
// ReadNumericTarget takes a variable to write to.
constexpr CommandEntry kTextDisplayCommands[] = {
    {"textspeed", CommandClass::RunOnly, "n", CmdTextSpeed},
    {"autoclick", CommandClass::RunOnly, "n", CmdAutoClick},
    {"setcursor", CommandClass::RunOnly, "n,i,n,n", CmdSetCursor},
    {"abssetcursor", CommandClass::RunOnly, "n,i,n,n", CmdAbsSetCursor},
    {"textcommit", CommandClass::RunOnly, "", CmdTextCommit},
    {"lookbackon", CommandClass::RunOnly, "", CmdLookbackOn},
    {"lookbackoff", CommandClass::RunOnly, "", CmdLookbackOff},
    {"lookbackflush", CommandClass::RunOnly, "", CmdLookbackFlush},
    {"ispage", CommandClass::RunOnly, "%", CmdIsPage},
    {"click", CommandClass::RunOnly, "", CmdClick},
    {"clickpos", CommandClass::RunOnly, "%,%", CmdClickPos},
    {"rubyon", CommandClass::RunOnly, "", CmdRubyOn},
    {"rubyoff", CommandClass::RunOnly, "", CmdRubyOff},
};

} // namespace

CommandTable TextDisplayCommands() { return kTextDisplayCommands; }
