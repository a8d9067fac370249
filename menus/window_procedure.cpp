#include "menus/window_procedure.h"

#include "core/engine.h"
#include "core/main_loop.h"
#include "menus/menu_commands.h"

// The input handling of the waits is not built yet: the window repaints
// itself, carries out menu commands, confirms closing and ends idle headless runs.
void HandleWindowMessage(Engine& engine, const Message& message) {
  // A user message is recorded by its number (1034, 1044), as other programs post it.
  engine.window.lastMessage = message.id == MsgId::User ? message.param : static_cast<int32_t>(message.id);
  switch (message.id) {
  case MsgId::Paint: PresentWholeDisplay(engine); break;
  case MsgId::Close: ConfirmClose(engine); break;
  case MsgId::Command: HandleMenuCommand(engine, message.param); break;
  case MsgId::Timer: OnMusicTimer(engine); break;
  case MsgId::MouseMove: ShowMenuBarNearTop(engine, message.y); break;
  case MsgId::IdleQuit: DestroyMainWindow(engine, EndReason::Idle); break;
  case MsgId::Char: engine.window.lastChar = message.param; break;
  default: break;
  }
}
