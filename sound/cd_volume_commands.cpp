// The CD volume commands. The CD's loudness is the CD player's own line in
// the engine's mixer (there is no system mixer line to look for): getcdvol
// reads it, setcdvol sets it, in the raw range 0-65535 of a mixer control.
#include "core/engine.h"
#include "core/readers.h"
#include "core/value_commands.h"
#include "core/variables.h"
#include "sound/cd_player.h"

namespace {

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

namespace {

constexpr CommandEntry kCdVolumeCommands[] = {
    {"getcdvol", CommandClass::Common, "%", CmdGetCdVol},
    {"setcdvol", CommandClass::Common, "n", CmdSetCdVol},
    {"setcdrestorevol", CommandClass::Common, "n", CmdSetCdRestoreVol},
    {"resetcdrestorevol", CommandClass::Common, "", CmdResetCdRestoreVol},
    {"restorecdvol", CommandClass::Common, "", CmdRestoreCdVol},
};

} // namespace

CommandTable CdVolumeCommands() { return kCdVolumeCommands; }
