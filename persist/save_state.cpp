// The save point: the snapshot the interpreter step refreshes at every
// statement of an empty page, and the script position a save file keeps.
#include "persist/save_state.h"

#include "core/engine.h"
#include "persist/rollback.h"

namespace {

// Commands that change only variables, the call stack and the script
// position: they never touch the text page, wait, save, load or switch save
// points. (return is not among them: ending the right-click routine waits.)
constexpr const char* kComputingCommands[] = {
    "mov", "mov3", "mov4",  "mov5", "mov6",  "mov7",  "mov8",  "mov9", "mov10",     "movl", "add",  "sub",
    "mul", "div",  "mod",   "inc",  "dec",   "rnd",   "rnd2",  "itoa", "atoi",      "len",  "mid",  "cmp",
    "for", "next", "break", "goto", "gosub", "jumpf", "jumpb", "skip", "tablegoto", "if",   "notif"};

void LearnComputingCommands(Engine& engine) {
  SaveState& saves = engine.saves;
  saves.commandKeepsPageKnown = true;
  for (const char* name : kComputingCommands) {
    const auto found = engine.commands.index.find(name);
    if (found != engine.commands.index.end() && found->second < saves.commandKeepsPage.size())
      saves.commandKeepsPage[found->second] = true;
  }
}

// Whether the statement at the cursor leaves the state block for the next
// pass to take: blanks, separators, labels, comments and computing commands.
// A command not yet looked up at this position is taken as one that may not.
bool StatementDefersSnapshot(Engine& engine) {
  const int32_t at = engine.script.cursor;
  const char c = engine.script.buffer[size_t(at)];
  if (c == ' ' || c == '\t' || c == '\n' || c == ':' || c == '~' || c == ';' || c == '*') return true;
  const std::vector<uint16_t>& slots = engine.script.commandCache.slots;
  if (size_t(at) >= slots.size()) return false;
  const uint16_t slot = slots[size_t(at)];
  if (slot == 0 || slot == kNoCommand) return false;
  if (!engine.saves.commandKeepsPageKnown) LearnComputingCommands(engine);
  const size_t index = slot - 1u;
  return index < engine.saves.commandKeepsPage.size() && engine.saves.commandKeepsPage[index];
}

} // namespace

void TakeSnapshot(Engine& engine) {
  KeepPageBeforeSavePoint(engine);
  if (!StatementDefersSnapshot(engine)) {
    TakeSnapshotNow(engine);
    return;
  }
  SaveState& saves = engine.saves;
  saves.savePoint = engine.script.cursor;
  saves.trailerWritten = false;
  saves.snapshotDeferred = true;
}

void TakeSnapshotNow(Engine& engine) {
  KeepPageBeforeSavePoint(engine);
  engine.saves.savePoint = engine.script.cursor;
  engine.saves.trailerWritten = false;
  engine.saves.snapshotDeferred = true;
  CompleteSnapshot(engine);
}

void CompleteSnapshot(Engine& engine) {
  SaveState& saves = engine.saves;
  if (!saves.snapshotDeferred) return;
  saves.snapshotDeferred = false;
  saves.stream = WritingStream(saves.snapshot);
  SerializeState(engine, saves.stream);
  saves.stateBlockEnd = saves.stream.position;
  NoteSavePointExtras(engine);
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
  // A reset starts the history anew: no step back crosses it.
  ClearRollback(engine);
  engine.rollback.keeping = true;
  engine.saves.saveEnabled = true;
  engine.saves.justLoaded = false;
  engine.systemMenu.rightClickEnabled = 1; // rmode
}
