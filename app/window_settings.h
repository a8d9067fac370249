#pragma once
// orvn's own per-game window settings, kept beside the player's other files
// in the game folder as "orvn-settings.ini" (the game's "envdata" keeps its
// fixed layout): the window scale the player chose with Ctrl+plus/minus.
#include <string>

constexpr const char* kWindowSettingsFile = "orvn-settings.ini";

// The remembered scale, 0 when none is remembered (or the file is unreadable).
int ReadRememberedScale(const std::string& gameFolder);
// Remembers the scale; false when the file could not be written.
bool RememberScale(const std::string& gameFolder, int scale);
