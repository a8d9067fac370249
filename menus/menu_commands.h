#pragma once
// What the menu bar's commands do, the close confirmation, and the script
// commands that choose menu items (`menu_full` and its siblings).
#include <cstdint>
#include <string>
#include <string_view>

struct Engine;

// Gives the window the engine's menu bar as it is now (items and checks).
void AttachMenuBar(Engine& engine);
// Carries out the menu command with that identifier (the low 16 bits count).
void HandleMenuCommand(Engine& engine, int32_t id);
// The player asked to close the window: asks, then closes or carries on.
void ConfirmClose(Engine& engine);
// The system asked the program to end: the window is destroyed at once (the
// player's files are written) and the run ends as closed by a signal.
void EndOnTerminationSignal(Engine& engine);
// Full screen: shows the bar while the pointer is in the top 20 pixels, hides it below.
void ShowMenuBarNearTop(Engine& engine, int32_t y);
// A keyword parameter, written as a string ("END") or as a bare word (end).
// A bare word that is no keyword but names a string alias stands for the alias's text.
std::string ReadKeyword(Engine& engine, bool (*isKeyword)(std::string_view));
