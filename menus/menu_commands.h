#pragma once
// What the menu bar's commands do, the close confirmation, and the script
// commands that choose menu items (`menu_full` and its siblings).
#include <cstdint>

struct Engine;
struct CommandRegistry;

// Gives the window the engine's menu bar as it is now (items and checks).
void AttachMenuBar(Engine& engine);
// Carries out the menu command with that identifier (the low 16 bits count).
void HandleMenuCommand(Engine& engine, int32_t id);
// The player asked to close the window: asks, then closes or carries on.
void ConfirmClose(Engine& engine);
// Full screen: shows the bar while the pointer is in the top 20 pixels, hides it below.
void ShowMenuBarNearTop(Engine& engine, int32_t y);
void RegisterMenuCommands(CommandRegistry& registry);
