// The right-click action until the system menu exists: a right click in the
// right-click-subroutine mode calls the routine, the lookback mode shows the
// lookback (for a right click and every action alike); the menu and the other
// actions of `systemcall` do nothing yet.
#include "core/control_flow.h"
#include "core/engine.h"
#include "menus/system_menu.h"

void SystemMenu(Engine& engine, int32_t action) {
  const int32_t mode = engine.systemMenuSettings.rightClickMode;
  if (mode == kRightClickLookback) {
    Lookback(engine);
    return;
  }
  if (action != kSystemMenuRightClick) return;
  if (mode != kRightClickSubroutine) return;
  // A right click inside the routine does not start it a second time.
  if (engine.control.rightGosubActive) return;
  CallRgosub(engine, engine.control.interruptedWaitKind);
}
