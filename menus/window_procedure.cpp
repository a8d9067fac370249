#include "menus/window_procedure.h"

#include "core/engine.h"
#include "core/main_loop.h"

// The menu bar and the input handling of the waits are not built yet: the
// window repaints itself, closes on request and ends idle headless runs.
void HandleWindowMessage(Engine& engine, const Message& message) {
  // A user message is recorded by its number (1034, 1044), as other programs post it.
  engine.window.lastMessage = message.id == MsgId::User ? message.param : static_cast<int32_t>(message.id);
  switch (message.id) {
    case MsgId::Paint: PresentWholeDisplay(engine); break;
    case MsgId::Close: DestroyMainWindow(engine, EndReason::Closed); break;
    case MsgId::IdleQuit: DestroyMainWindow(engine, EndReason::Idle); break;
    case MsgId::Char: engine.window.lastChar = message.param; break;
    default: break;
  }
}
