// Control-flow commands.
#include "core/engine.h"
#include "core/main_loop.h"

namespace {

void CmdEnd(Engine& engine) { DestroyMainWindow(engine, EndReason::End); }

}  // namespace

void RegisterControlCommands(CommandRegistry& registry) { BindCommand(registry, "end", CmdEnd); }
