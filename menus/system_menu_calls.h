#pragma once
// The right-click action and the lookback, as the waits for the player call them.
#include <cstdint>

struct Engine;

// The action number of the right click (the others are the kAction values of system_menu.h).
constexpr int32_t kRightClick = -1;

// The right-click action (kRightClick) or a system call's action, by the
// right-click mode. A right click in the subroutine mode calls the
// right-click routine with the interrupted wait kind of the text display.
void SystemMenu(Engine& engine, int32_t action);
// Shows earlier pages of the lookback; 0 when there is none to show, 1 after
// the player left it.
int32_t Lookback(Engine& engine);
