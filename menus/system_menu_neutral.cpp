// The right-click action until the system menu and the lookback are built:
// only the subroutine mode acts (it calls the right-click routine); the menu,
// the lookback and the other actions do nothing.
#include "core/control_flow.h"
#include "core/engine.h"
#include "menus/system_menu_calls.h"

void SystemMenu(Engine& engine, int32_t action) {
  if (action != kRightClick) return;
  if (engine.systemMenuSettings.rightClickMode != kRightClickSubroutine) return;
  CallRgosub(engine, engine.textDisplay.interruptedWaitKind);
}

int32_t Lookback(Engine&) { return 0; }
