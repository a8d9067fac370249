// The window procedure turns input into the flags and positions the waits
// read, repaints the window, and closes it on request. It never waits.
#include "menus/window_procedure.h"

#include "core/engine.h"
#include "core/main_loop.h"
#include "menus/menu_commands.h"
#include "persist/rollback.h"

namespace {

// A left or right release, or Space/Enter, while skipping or in auto mode
// only stops both modes; true when that happened.
bool SwallowedByModes(Engine& engine) {
  InputModes& modes = engine.modes;
  if (!modes.skipMode && !modes.autoMode) return false;
  modes.skipMode = modes.autoMode = false;
  return true;
}

void StoreClickPosition(Engine& engine, const Message& m) {
  engine.input.clickX = m.x;
  engine.input.clickY = m.y;
}

void LeftClick(Engine& engine) {
  engine.input.leftClick = true;
  ++engine.input.leftClicks;
}

// Page Up and Backspace step back a page where the player waits; while the
// text is still appearing the first press shows the page whole, as a click
// does. Page Down after stepping back goes on, as a click does.
void StepBackKeys(Engine& engine, int32_t key) {
  if (key == kKeyPageUp || key == kKeyBackspace) {
    if (StepBackAllowed(engine))
      StepBack(engine);
    else if (engine.input.playerWaitDepth == 0 && engine.textDisplay.lineShowing)
      LeftClick(engine);
  } else if (key == kKeyPageDown && engine.input.playerWaitDepth == 1 && !engine.systemMenu.active &&
             engine.rollback.standing < engine.rollback.count) {
    LeftClick(engine);
  }
}

} // namespace

void HandleWindowMessage(Engine& engine, const Message& message) {
  // A user message is recorded by its number (1034, 1044), as other programs post it.
  engine.window.lastMessage = message.id == MsgId::User ? message.param : static_cast<int32_t>(message.id);
  InputState& input = engine.input;
  switch (message.id) {
  case MsgId::Paint:
    // While a video plays the window shows its picture, not the game.
    if (engine.sound.videoPlayer.playing)
      RepaintVideo(engine);
    else
      PresentWholeDisplay(engine);
    break;
  case MsgId::Close: ConfirmClose(engine); break;
  case MsgId::Terminate: EndOnTerminationSignal(engine); break;
  case MsgId::Command: HandleMenuCommand(engine, message.param); break;
  case MsgId::Timer: OnMusicTimer(engine); break;
  case MsgId::IdleQuit: DestroyMainWindow(engine, EndReason::Idle); break;
  case MsgId::MouseMove:
    input.pointerX = message.x;
    input.pointerY = message.y;
    ShowMenuBarNearTop(engine, message.y);
    break;
  case MsgId::LButtonDown:
  case MsgId::RButtonDown: StoreClickPosition(engine, message); break;
  case MsgId::LButtonUp:
    StopVoiceOnClick(engine);
    if (SwallowedByModes(engine)) break;
    LeftClick(engine);
    StoreClickPosition(engine, message);
    break;
  case MsgId::RButtonUp:
    if (SwallowedByModes(engine)) break;
    input.rightClick = true;
    StoreClickPosition(engine, message);
    break;
  case MsgId::MouseWheel: input.wheelDelta = message.param; break;
  case MsgId::KeyDown: StepBackKeys(engine, message.param); break;
  case MsgId::Char:
    engine.window.lastChar = message.param;
    // Space and Enter are the keyboard's left click.
    if ((message.param == kKeySpace || message.param == kKeyEnter) && !SwallowedByModes(engine))
      LeftClick(engine);
    break;
  default: break;
  }
}
