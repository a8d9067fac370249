// Binds the handlers of the engine core's commands.
#include "core/commands.h"

// These functions are declared by hand instead of through a header, so each signature has to match
// its definition in the subsystem's own source, and a mismatch shows up only at link time.
// RegisterDefineCommands, for one, is defined in core/define_commands.cpp. A new group needs both
// a declaration here and a call below.
void RegisterDefineCommands(CommandRegistry& registry);
void RegisterControlCommands(CommandRegistry& registry);
void RegisterValueCommands(CommandRegistry& registry);
void RegisterSystemCommands(CommandRegistry& registry);
void RegisterGraphicsDefineCommands(CommandRegistry& registry);
void RegisterTextDefineCommands(CommandRegistry& registry);
void RegisterTextWindowCommands(CommandRegistry& registry);
void RegisterPersistDefineCommands(CommandRegistry& registry);
void RegisterSaveCommands(CommandRegistry& registry);
void RegisterMenuDefineCommands(CommandRegistry& registry);
void RegisterMenuCommands(CommandRegistry& registry);
void RegisterSystemCallCommands(CommandRegistry& registry);
void RegisterSoundDefineCommands(CommandRegistry& registry);
void RegisterSoundCommands(CommandRegistry& registry);
void RegisterVariableCommands(CommandRegistry& registry);
void RegisterArchiveCommands(CommandRegistry& registry);
void RegisterPictureCommands(CommandRegistry& registry);
void RegisterSpriteCommands(CommandRegistry& registry);
void RegisterEffectCommands(CommandRegistry& registry);
void RegisterSceneCommands(CommandRegistry& registry);
void RegisterWaitCommands(CommandRegistry& registry);
void RegisterChoiceCommands(CommandRegistry& registry);
void RegisterButtonCommands(CommandRegistry& registry);
void RegisterInputDialogCommands(CommandRegistry& registry);

// Hands the same registry to one group after another, and each attaches its handlers to command
// names in it. A group that is declared but not called still compiles and links; the gap shows
// only when a script uses one of its commands, because RunCommand reports a name whose spec has no
// handler as an invalid command.
void RegisterCoreCommands(CommandRegistry& registry) {
  RegisterDefineCommands(registry);
  RegisterControlCommands(registry);
  RegisterValueCommands(registry);
  RegisterSystemCommands(registry);
  RegisterGraphicsDefineCommands(registry);
  RegisterTextDefineCommands(registry);
  RegisterTextWindowCommands(registry);
  RegisterPersistDefineCommands(registry);
  RegisterSaveCommands(registry);
  RegisterMenuDefineCommands(registry);
  RegisterMenuCommands(registry);
  RegisterSystemCallCommands(registry);
  RegisterSoundDefineCommands(registry);
  RegisterSoundCommands(registry);
  RegisterVariableCommands(registry);
  RegisterArchiveCommands(registry);
  RegisterPictureCommands(registry);
  RegisterSpriteCommands(registry);
  RegisterEffectCommands(registry);
  RegisterSceneCommands(registry);
  RegisterWaitCommands(registry);
  RegisterChoiceCommands(registry);
  RegisterButtonCommands(registry);
  RegisterInputDialogCommands(registry);
}
