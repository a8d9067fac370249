/*
 * Gathers the state of a running game in one object, so that a command handler needs only an
 * Engine reference to reach it. Handlers work together through these members: CmdGosub, for
 * example, reads its label at the script cursor, pushes onto the call stack and leaves the cursor
 * where execution goes on. The records are held by value and live as long as the engine. They are
 * built in the order of declaration and destroyed in reverse, so the place of a member in the list
 * can matter.
 */
#pragma once
// The engine: one record per subsystem. Tests build as many engines as they like.
#include <random>

#include "core/call_stack.h"
#include "core/commands.h"
#include "core/interpreter.h"
#include "core/lifecycle.h"
#include "core/script.h"
#include "core/variables.h"
#include "core/wait_core.h"
#include "graphics/effect_settings.h"
#include "graphics/effect_table.h"
#include "graphics/picture_load_settings.h"
#include "graphics/archives.h"
#include "graphics/bars.h"
#include "graphics/plugin_libraries.h"
#include "graphics/scene.h"
#include "graphics/standing_layout.h"
#include "graphics/text_picture.h"
#include "graphics/screen.h"
#include "menus/lookback_settings.h"
#include "menus/menu_bar.h"
#include "menus/menu_state.h"
#include "menus/system_menu.h"
#include "persist/logs.h"
#include "persist/persistence_settings.h"
#include "persist/read_marks.h"
#include "persist/rollback.h"
#include "persist/save_menu_settings.h"
#include "persist/save_state.h"
#include "platform/message_queue.h"
#include "platform/platform.h"
#include "sound/media.h"
#include "sound/sound_settings.h"
#include "sound/sound_system.h"
#include "sound/volumes.h"
#include "text/button_settings.h"
#include "text/buttons.h"
#include "text/choice_settings.h"
#include "text/choices.h"
#include "text/click_cursors.h"
#include "text/draw_glyph.h"
#include "text/input_dialogs.h"
#include "text/lookback_buttons.h"
#include "text/text_display.h"
#include "text/text_settings.h"
#include "text/text_window.h"

struct Engine {
  // The members are constructed before this body runs, so the registry exists when it is filled.
  explicit Engine(Platform& p) : platform(p) { BuildCommandRegistry(commands); }
  // A copy would share the platform while holding its own set of records, so copying is ruled out.
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Not owned: the platform must outlive the engine, including the destruction of its members.
  Platform& platform;
  MessageQueue messages;
  // Declared early: destroyed after every record that may hold code of a plug-in.
  PluginLibraryTable pluginLibraries;
  CommandRegistry commands;
  Lifecycle life;
  MainWindow window;
  ScriptState script;
  InterpreterState interp;
  Variables vars;
  CallStack callStack;
  ControlFlow control;
  std::minstd_rand random;
  ScreenSurfaces screen;
  Scene scene;
  BarsAndNumbers barsAndNumbers;
  TextWindow textWindow;
  ClickCursors clickCursors;
  TextDisplay textDisplay;
  Choices choices;
  ButtonTable buttons;
  InputDialogRequest inputDialog;
  FontSettings fonts;
  MenuSettings menu;
  InputModes modes;
  InputState input;
  ScriptTimer scriptTimer;
  TrapState traps;
  SaveState saves;
  RollbackHistory rollback;
  ReadMarks readMarks;
  Logs logs;
  MusicState music;
  SoundSystem sound;
  // Settings of the define block and the player's menu choices.
  EffectTable effects;
  EffectSettings effectSettings;
  StandingLayout standingLayout;
  PictureLoadSettings pictureLoadSettings;
  TextSettings textSettings;
  ChoiceSettings choiceSettings;
  ButtonSettings buttonSettings;
  // Starts from a function's result, as menuBar does, so a script that sets nothing still has
  // these values.
  SaveMenuSettings saveMenuSettings = DefaultSaveMenuSettings();
  PersistenceSettings persistenceSettings;
  MenuBar menuBar = BuiltInMenuBar();
  SystemMenuSettings systemMenuSettings;
  SystemMenuState systemMenu;
  LookbackSettings lookbackSettings;
  LookbackButtons lookbackButtons;
  SoundSettings soundSettings;
  Volumes volumes;
  ResourceArchives archives;
  TextPictureGlyphs textPictureGlyphs;
  TextGlyphs textGlyphs;
};
