// The right-click action until the system menu and the lookback exist: a
// right click in the right-click-subroutine mode calls the routine; the menu,
// the lookback and the actions of `systemcall` do nothing yet.
#include "core/control_flow.h"
#include "core/engine.h"
#include "menus/system_menu.h"

void SystemMenu(Engine& engine, int32_t action) {
  if (action != kSystemMenuRightClick) return;
  if (engine.systemMenuSettings.rightClickMode != kRightClickSubroutine) return;
  // A right click inside the routine does not start it a second time.
  if (engine.control.rightGosubActive) return;
  CallRgosub(engine, engine.control.interruptedWaitKind);
}

int32_t Lookback(Engine&) { return 0; }
