// Define-block settings of the screen composition.
#include "core/commands.h"
#include "core/engine.h"

namespace {

// mode_saya: while the right-click menu erases the text window, sprites 0-9,
// the bars and the numbers are left out of the composition.
void CmdModeSaya(Engine& engine) { engine.scene.modeSaya = true; }

// windowback: the text window is composed under the sprites numbered up to HumanZ.
void CmdWindowBack(Engine& engine) { engine.textWindow.windowBack = 1; }

}  // namespace

void RegisterScreenCommands(CommandRegistry& registry) {
  BindCommand(registry, "mode_saya", CmdModeSaya);
  BindCommand(registry, "windowback", CmdWindowBack);
}
