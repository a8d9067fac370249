#pragma once
// The in-game yes/no prompt of the system menu, drawn over its dimmed screen.
#include <string_view>

struct Engine;

// Shows the CP932 message with "はい" and "いいえ" below it and waits for the
// player: 1 for yes, 0 for no, -1 for a right click (or when the wait is
// interrupted: the window went away or a reset is due).
int YesNoPrompt(Engine& engine, std::string_view messageCp932);
