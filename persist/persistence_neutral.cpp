// Global variables, read marks, logs and settings files are not built yet:
// globals start cleared and nothing is written.
#include "core/engine.h"
#include "persist/persistence.h"

void LoadGlobalVariables(Engine& engine) {
  for (int i = kLocalVariableCount; i < kVariableCount; ++i) {
    engine.vars.numbers[i] = 0;
    engine.vars.strings[i].clear();
  }
}

void LoadPersistentData(Engine&) {}

void SavePersistentData(Engine&) {}
