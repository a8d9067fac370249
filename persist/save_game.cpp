// Saving a slot: the snapshot of the last save point, with the lookback text
// and the script position appended by the first save after it, written to
// the slot's file in one atomic step.
#include <cstring>

#include "core/engine.h"
#include "persist/save_state.h"
#include "platform/confined_write.h"
#include "persist/player_folder.h"

namespace {

// The trailer: the lookback text up to its first NUL, then the save point.
void AppendTrailer(Engine& engine) {
  SaveState& saves = engine.saves;
  const LookbackBuffer& lookback = engine.textDisplay.lookback;
  const char* text = reinterpret_cast<const char*>(lookback.bytes.data());
  PutString(saves.stream, std::string_view(text, strnlen(text, kLookbackBytes)));
  const std::string_view script(engine.script.buffer.data(), size_t(engine.script.length));
  const SavePoint point = SavePointOf(script, saves.savePoint);
  PutInt(saves.stream, point.line);
  PutInt(saves.stream, point.statement);
}

} // namespace

bool SaveGame(Engine& engine, int32_t slot) {
  SaveState& saves = engine.saves;
  // Before the first save point there is nothing to save (only a test's engine gets here so).
  if (saves.stream.buffer == nullptr && !saves.snapshotDeferred) TakeSnapshotNow(engine);
  CompleteSnapshot(engine);
  if (!saves.trailerWritten) {
    // A load that found no file asks for the trailer again: it replaces the one written.
    saves.stream.position = saves.stateBlockEnd;
    saves.trailerWritten = true;
    AppendTrailer(engine);
  }
  return WriteGameFile(PlayerFolder(engine), SaveFileName(slot), saves.snapshot.data(), saves.stream.position)
      .ok();
}
