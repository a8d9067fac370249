// The settings a full restart restores before the define block runs again.
// Switches of the define block (jpegmode, windowback, globalon, ...), the
// volumes, fade times and the player's menu choices are kept.
#include "core/engine.h"
#include "core/main_loop.h"

void ResetRestartDefaults(Engine& engine) {
  engine.saveMenuSettings = DefaultSaveMenuSettings();
  RestoreTextRestartDefaults(engine.textSettings);
  engine.choiceSettings = ChoiceSettings{};
  engine.readMarks.skipStopsAtUnread = true;
  engine.menuBar = BuiltInMenuBar();
  engine.systemMenuSettings = SystemMenuSettings{};
  engine.lookbackSettings = LookbackSettings{};
  // The define block registers its plug-ins again; keeping the old ones would
  // fill the list with copies.
  engine.soundSettings.plugins.clear();
  engine.effects = EffectTable{};
  ResetPictureLoadRestartDefaults(engine.pictureLoadSettings);
  ResetStandingLayout(engine.standingLayout, engine.window.screenWidth, engine.window.screenHeight);
}
