// The list of the subsystems' command tables: the registry is built from these alone, and each
// command is listed once, in the table of the file that implements it.
#include "core/commands.h"

CommandTable DefineCommands();
CommandTable ControlCommands();
CommandTable ValueCommands();
CommandTable SystemCommands();
CommandTable VariableCommands();
CommandTable WaitCommands();
CommandTable UserCommands();
CommandTable GraphicsDefineCommands();
CommandTable ArchiveCommands();
CommandTable PictureToolCommands();
CommandTable SceneCommands();
CommandTable SpriteCommands();
CommandTable EffectCommands();
CommandTable FilterCommands();
CommandTable BarCommands();
CommandTable ShakeCommands();
CommandTable WindowCopyCommands();
CommandTable TextDefineCommands();
CommandTable TextWindowCommands();
CommandTable TextDisplayCommands();
CommandTable ChoiceCommands();
CommandTable ButtonCommands();
CommandTable InputDialogCommands();
CommandTable PersistDefineCommands();
CommandTable SaveCommands();
CommandTable MenuDefineCommands();
CommandTable MenuCommands();
CommandTable SystemCallCommands();
CommandTable SoundDefineCommands();
CommandTable SoundCommands();
CommandTable CdVolumeCommands();
CommandTable VideoCommands();

std::span<const CommandTable> AllCommandTables() {
  static const CommandTable kTables[] = {
      // the engine core
      DefineCommands(),
      ControlCommands(),
      ValueCommands(),
      SystemCommands(),
      VariableCommands(),
      WaitCommands(),
      UserCommands(),
      // pictures
      GraphicsDefineCommands(),
      ArchiveCommands(),
      PictureToolCommands(),
      SceneCommands(),
      SpriteCommands(),
      EffectCommands(),
      FilterCommands(),
      BarCommands(),
      ShakeCommands(),
      WindowCopyCommands(),
      // text and interaction
      TextDefineCommands(),
      TextWindowCommands(),
      TextDisplayCommands(),
      ChoiceCommands(),
      ButtonCommands(),
      InputDialogCommands(),
      // persistence
      PersistDefineCommands(),
      SaveCommands(),
      // menus
      MenuDefineCommands(),
      MenuCommands(),
      SystemCallCommands(),
      // sound and video
      SoundDefineCommands(),
      SoundCommands(),
      CdVolumeCommands(),
      VideoCommands(),
  };
  return kTables;
}
