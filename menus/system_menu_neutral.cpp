// The lookback until it exists: there is never an earlier page to show.
#include "core/engine.h"
#include "menus/system_menu.h"

int32_t Lookback(Engine&) { return 0; }
