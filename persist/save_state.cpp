#include "persist/save_state.h"

#include "core/engine.h"

// Save files are not built yet: there is no snapshot to take.
void TakeSnapshot(Engine&) {}

void ResetSaveDefaults(Engine& engine) {
  engine.saves.saveEnabled = true;
  engine.saves.justLoaded = false;
}
