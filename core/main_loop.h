#pragma once
// Start-up, the outer and inner loops, game reset and the orderly end.
#include "core/lifecycle.h"

struct Engine;

// Process start and the engine body. Returns when the main window is gone.
EndReason RunEngine(Engine& engine);
// The outer loop (one pass per full restart) around the define run and the inner loop.
void EngineBody(Engine& engine);
// One pass of the outer loop up to the end of the define block; false when the window is gone.
bool PrepareRun(Engine& engine);
// The inner loop: game resets and run-mode interpreter runs until a restart is requested.
void RunGameLoop(Engine& engine);
void GameReset(Engine& engine);
// What every full restart restores, once the script has set the screen size:
// the settings that the define block makes and that do not outlive its run.
void ResetRestartDefaults(Engine& engine);
void StopAllMedia(Engine& engine);
// Destroys the main window; the destruction runs EngineShutdown.
void DestroyMainWindow(Engine& engine, EndReason reason);
void EngineShutdown(Engine& engine);
