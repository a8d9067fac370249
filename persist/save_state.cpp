// The save point: the snapshot the interpreter step refreshes at every
// statement of an empty page, and the script position a save file keeps.
#include "persist/save_state.h"

#include "core/engine.h"

void TakeSnapshot(Engine& engine) {
  SaveState& saves = engine.saves;
  saves.stream = WritingStream(saves.snapshot);
  saves.savePoint = engine.script.cursor;
  saves.trailerWritten = false;
  SerializeState(engine, saves.stream);
}

SavePoint SavePointOf(std::string_view script, int32_t offset) {
  SavePoint point;
  const size_t end = std::min(script.size(), size_t(std::max(offset, 0)));
  for (size_t i = 0; i < end; ++i)
    point.line += script[i] == '\n';
  if (end < script.size() && script[end] == '\n') return point;
  for (size_t i = end + 1; i-- > 0;) {
    if (i < script.size() && script[i] == '\n') break;
    if (i < script.size() && script[i] == ':') ++point.statement;
  }
  return point;
}

int32_t FindSavePoint(std::string_view script, SavePoint point) {
  if (point.line < 0 || point.statement < 0) return -1;
  size_t at = 0;
  for (int32_t passed = 0; passed < point.line; ++at) {
    if (at >= script.size() || script[at] == 0) return -1;
    if (script[at] == '\n') ++passed;
  }
  for (int32_t passed = 0; passed < point.statement; ++at) {
    if (at >= script.size() || script[at] == 0 || script[at] == '\n') return -1;
    if (script[at] == ':') ++passed;
  }
  return static_cast<int32_t>(at);
}

std::string SaveFileName(int32_t slot) { return "save" + std::to_string(slot) + ".dat"; }

void ResetSaveDefaults(Engine& engine) {
  engine.saves.saveEnabled = true;
  engine.saves.justLoaded = false;
  engine.saves.awaitingOwners.rightClickEnabled = 1;
}
