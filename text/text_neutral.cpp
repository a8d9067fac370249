// Hooks of the text subsystem that do the neutral thing until their parts are built.
#include "core/engine.h"
#include "text/text_display.h"
#include "text/text_window.h"

void ResetTextDefaults(Engine& engine) {
  const int32_t windowBack = engine.textWindow.windowBack;
  engine.textWindow = TextWindow{};
  engine.textWindow.windowBack = windowBack;
  engine.modes = InputModes{};
}

void DrawTextWindow(Engine&, const ScreenRect*) {}

void DisplayTextLine(Engine&, std::string_view) {}

void HideTextWindow(Engine&) {}

void NewLine(Engine&) {}

void ClearTextPage(Engine&) {}

void CommitLookbackPage(Engine&) {}
