#pragma once
// The persistent data of a game folder: global variables, read marks, logs and
// the player's settings.
struct Engine;

// Fills variables 200-4095 from the saved globals, or clears them.
void LoadGlobalVariables(Engine& engine);
// After the define block: the logs it switched on and the player's settings.
void LoadPersistentData(Engine& engine);
// Writes the global variables, read marks and logs.
void SavePersistentData(Engine& engine);
