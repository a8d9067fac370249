// Binds the handlers of the engine core's commands.
#include "core/commands.h"

void RegisterDefineCommands(CommandRegistry& registry);
void RegisterControlCommands(CommandRegistry& registry);
void RegisterScreenCommands(CommandRegistry& registry);

void RegisterCoreCommands(CommandRegistry& registry) {
  RegisterDefineCommands(registry);
  RegisterControlCommands(registry);
  RegisterScreenCommands(registry);
}
