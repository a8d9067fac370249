// When the persistent files are read and written: after the define block,
// at every flush (long waits, shutdown) and at the very end of the program.
#include "persist/persistence.h"

#include "core/engine.h"
#include "persist/env_data.h"
#include "persist/global_variables.h"
#include "persist/log_files.h"
#include "persist/read_marks.h"

namespace {
constexpr uint32_t kIdleBeforeFlushMs = 1000;
} // namespace

void LoadPersistentData(Engine& engine) {
  LoadLogs(engine);
  LoadEnvData(engine);
  engine.persistenceSettings.logsAndSettingsLoaded = true;
}

void FlushPersistentData(Engine& engine) {
  // An engine that was given no game folder (a test's) has nowhere to keep them.
  if (engine.life.gameFolder.empty()) return;
  WriteReadMarks(engine);
  WriteGlobalVariables(engine);
  if (!engine.persistenceSettings.logsAndSettingsLoaded) return;
  WriteEnvData(engine);
  WriteLogs(engine);
}

void WriteFinalReadMarks(Engine& engine) {
  if (!engine.life.gameFolder.empty()) WriteReadMarks(engine);
}

WaitFlush BeginWaitFlush(Engine& engine) { return WaitFlush{engine.platform.now(), false}; }

void FlushAfterIdleSecond(Engine& engine, WaitFlush& flush) {
  if (flush.written || engine.platform.now() - flush.startedAt <= kIdleBeforeFlushMs) return;
  flush.written = true;
  FlushPersistentData(engine);
}
