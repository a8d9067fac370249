#pragma once
// The screen filters, bars and numbers, shakes, window copies and the picture
// tools of the script: where their handlers are bound.
struct CommandRegistry;

// Binds every command below (called by the engine core's registration).
void RegisterPictureCommands(CommandRegistry& registry);

void RegisterBarCommands(CommandRegistry& registry);
void RegisterFilterCommands(CommandRegistry& registry);
void RegisterShakeCommands(CommandRegistry& registry);
void RegisterWindowCopyCommands(CommandRegistry& registry);
void RegisterPictureToolCommands(CommandRegistry& registry);
