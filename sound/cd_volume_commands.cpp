// The CD volume commands. The CD's loudness is a line of the system's mixer;
// this platform has no CD-audio line, so getcdvol reads 0 and setting the
// volume changes nothing, while the restore volume is kept as the script sets it.
#include "core/engine.h"
#include "core/readers.h"
#include "core/value_commands.h"
#include "core/variables.h"

namespace {

// Without a CD-audio mixer line the volume reads 0.
int32_t GetCdVolume(const Engine&) { return 0; }

// Without a CD-audio mixer line there is nothing to set.
void SetCdVolume(Engine&, int32_t) {}

void CmdGetCdVol(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "movの第一引数は数字変数です。");
  engine.vars.numbers[index] = GetCdVolume(engine);
  ApplyIntLimits(engine.vars);
}

void CmdSetCdVol(Engine& engine) { SetCdVolume(engine, ReadNumberParam(engine)); }

void CmdSetCdRestoreVol(Engine& engine) { engine.sound.cdRestoreVolume = ReadNumberParam(engine); }

void CmdResetCdRestoreVol(Engine& engine) { engine.sound.cdRestoreVolume = -1; }

void CmdRestoreCdVol(Engine& engine) {
  if (engine.sound.cdRestoreVolume != -1) SetCdVolume(engine, engine.sound.cdRestoreVolume);
}

} // namespace

void RegisterCdVolumeCommands(CommandRegistry& registry) {
  BindCommand(registry, "getcdvol", CmdGetCdVol);
  BindCommand(registry, "setcdvol", CmdSetCdVol);
  BindCommand(registry, "setcdrestorevol", CmdSetCdRestoreVol);
  BindCommand(registry, "resetcdrestorevol", CmdResetCdRestoreVol);
  BindCommand(registry, "restorecdvol", CmdRestoreCdVol);
}
