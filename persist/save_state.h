#pragma once
// Saving state that the interpreter step consults.
struct Engine;

struct SaveState {
  bool saveEnabled = true;
  bool justLoaded = false;
};

// The save-point snapshot: a save made later restores the game to this statement.
void TakeSnapshot(Engine& engine);
void ResetSaveDefaults(Engine& engine);
