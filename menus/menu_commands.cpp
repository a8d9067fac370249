// The menu commands. Each changes a setting of the engine, sets the check
// marks that show it and gives the window the changed bar; the few that need
// more (full screen, boxes, reset) do it here too. They run inside the waits,
// when the window procedure handles a Command message, and never wait.
#include "menus/menu_commands.h"

#include "core/commands.h"
#include "core/engine.h"
#include "core/main_loop.h"
#include "core/value_commands.h"
#include "core/wait_core.h"
#include "menus/font_faces.h"
#include "persist/rollback.h"
#include "platform/encoding.h"
#include "sound/audio_dialogs.h"
#include "sound/cd_player.h"
#include "text/input_dialogs.h"

namespace {

constexpr int32_t kFullScreenMenuZone = 20; // pixels at the top where the hidden bar shows
constexpr int kWindowRestoreTries = 10;

// Checks chosen and unchecks the others of its group.
void CheckOneOf(Engine& engine, int32_t chosen, std::initializer_list<int32_t> group) {
  for (int32_t command : group)
    SetMenuCheck(engine.menuBar, command, command == chosen);
  AttachMenuBar(engine);
}

std::string DefaultFace(const FontSettings& fonts) {
  return fonts.defaultFont.empty() ? Utf8ToCp932("ＭＳ ゴシック") : fonts.defaultFont;
}

void ChooseFont(Engine& engine, int32_t item) {
  MenuSettings& menu = engine.menu;
  engine.fonts.userFont = item == kMenuDefaultFont ? DefaultFace(engine.fonts) : menu.fontFaces[item];
  SetMenuCheck(engine.menuBar, menu.currentFontItem, false);
  SetMenuCheck(engine.menuBar, item, true);
  menu.currentFontItem = item;
  AttachMenuBar(engine);
}

// Whether the script position is unread for the skip item: beyond the marks, or its bit clear.
bool UnreadForSkip(const Engine& engine) {
  const ReadMarks& marks = engine.readMarks;
  if (!marks.skipStopsAtUnread || marks.bits.empty()) return false;
  const int32_t position = engine.script.cursor;
  if (position < 0) return false;
  const size_t byte = static_cast<size_t>(position) / 8;
  return byte >= marks.bits.size() || !(marks.bits[byte] & (1u << (position % 8)));
}

void EnterFullScreen(Engine& engine) {
  CheckOneOf(engine, kMenuFullScreen, {kMenuWindowed, kMenuFullScreen});
  if (engine.window.displayMode) return;
  // A video stops during the switch and goes on after it.
  PauseVideo(engine);
  const bool switched = engine.platform.setFullScreen(true);
  if (switched) {
    engine.window.displayMode = 1;
    engine.menu.menuHidden = true;
    engine.platform.setMenuBarShown(false);
    PresentWholeDisplay(engine);
  }
  ResumeVideo(engine);
  if (!switched) return;
  // As if the pointer were at the top: the bar shows until the pointer moves down.
  engine.messages.post(Message{MsgId::MouseMove, 0, 1, 0});
}

void LeaveFullScreen(Engine& engine) {
  engine.platform.setMenuBarShown(true);
  CheckOneOf(engine, kMenuWindowed, {kMenuWindowed, kMenuFullScreen});
  if (!engine.window.displayMode) return;
  bool restored = false;
  PauseVideo(engine);
  for (int attempt = 0; attempt < kWindowRestoreTries && !restored; ++attempt) {
    // The window's events are collected meanwhile; this runs inside a wait, which hands them out.
    if (attempt > 0) SleepUntil(engine, engine.platform.now() + 5);
    restored = engine.platform.setFullScreen(false);
  }
  if (restored) {
    engine.window.displayMode = 0;
    engine.menu.menuHidden = false;
    PresentWholeDisplay(engine);
  }
  ResumeVideo(engine);
  if (!restored) return; // the engine stays in full screen
  // The pointer's real place, so that the waits do not see a jump to a corner.
  int x = 0, y = 0;
  engine.platform.cursorPosition(x, y);
  engine.messages.post(Message{MsgId::MouseMove, x, y, 0});
}

// Debug runs: two number dialogs with the prompt as it stands, the number of a
// numeric variable and its new value. A number outside the variables changes nothing.
void SetVariableFromDialogs(Engine& engine) {
  InputDialogRequest& request = engine.inputDialog;
  request.defaultText.clear();
  request.maxLength = kNumberMode;
  if (!RunInputDialog(engine)) return;
  const int32_t index = LeadingNumber(request.prompt);
  if (!RunInputDialog(engine)) return;
  if (index < 0 || index >= kVariableCount) return;
  engine.vars.numbers[static_cast<size_t>(index)] = LeadingNumber(request.prompt);
  ApplyIntLimits(engine.vars);
}

void ShowVersion(Engine& engine) {
  if (engine.life.debugMode) {
    SetVariableFromDialogs(engine);
    return;
  }
  const MenuSettings& menu = engine.menu;
  engine.platform.messageBox(Utf8ToCp932("バージョン情報"), menu.versionText1 + "\n" + menu.versionText2,
                             BoxButtons::Ok, BoxIcon::Information);
}

void StartSkipping(Engine& engine) {
  if (UnreadForSkip(engine)) return;
  engine.modes.skipMode = true;
}

void ConfirmReset(Engine& engine) {
  const BoxAnswer answer = engine.platform.messageBox(
      Utf8ToCp932("リセット確認"), Utf8ToCp932("リセットしますか？"), BoxButtons::YesNo, BoxIcon::Question);
  if (answer == BoxAnswer::Yes) engine.life.menuResetRequest = 1;
}

void CdOn(Engine& engine) {
  CheckOneOf(engine, kMenuCdOn, {kMenuCdOn, kMenuCdOff});
  CdMenuOn(engine);
}

// The track and its repeat are kept, so that switching on again restarts it.
void CdOff(Engine& engine) {
  CdMenuOff(engine);
  CheckOneOf(engine, kMenuCdOff, {kMenuCdOn, kMenuCdOff});
}

// menu_full and its siblings: let pending messages through, choose the item,
// then let its effects through.
void ChooseFromScript(Engine& engine, int32_t command, uint32_t sleepMs) {
  auto pumpFifty = [&] {
    int passes = 0;
    RunWait(
        engine, WaitStyle{WaitIntake::Yielding, false, false, true}, [&] { return passes++ >= 50; },
        kNoReaction,
        [&](uint32_t& sleep) {
          sleep = sleepMs;
          return false;
        });
  };
  pumpFifty();
  engine.messages.post(Message{MsgId::Command, 0, 0, command});
  pumpFifty();
}

void CmdMenuFull(Engine& engine) { ChooseFromScript(engine, kMenuFullScreen, 1); }
void CmdMenuWindow(Engine& engine) { ChooseFromScript(engine, kMenuWindowed, 0); }
void CmdMenuClickPage(Engine& engine) { ChooseFromScript(engine, kMenuClickPage, 1); }
void CmdMenuClickDef(Engine& engine) { ChooseFromScript(engine, kMenuClickDefault, 1); }
void CmdMenuAutoMode(Engine& engine) { ChooseFromScript(engine, kMenuAutoMode, 1); }
void CmdMenuDwavVol(Engine& engine) { ChooseFromScript(engine, kMenuVolumeDialog, 1); }

} // namespace

void AttachMenuBar(Engine& engine) { engine.platform.setMenuBar(engine.menuBar); }

void ListFontFacesOnce(Engine& engine) {
  MenuSettings& menu = engine.menu;
  if (menu.fontFacesListed) return;
  menu.fontFacesListed = true;
  menu.fontFaces = FixedPitchJapaneseFaces();
  ListFontFacesInBar(engine.menuBar, menu.fontFaces);
  AttachMenuBar(engine);
}

void HandleMenuCommand(Engine& engine, int32_t id) {
  const int32_t command = id & 0xFFFF;
  // Font items are numbered by their place in the table, which is made when first needed.
  if (command >= 0 && static_cast<size_t>(command) < kMaxFontFaces) ListFontFacesOnce(engine);
  if (command >= 0 && static_cast<size_t>(command) < engine.menu.fontFaces.size()) {
    ChooseFont(engine, command);
    return;
  }
  TextSettings& text = engine.textSettings;
  switch (command) {
  case kMenuEnd: engine.messages.post(Message{MsgId::Close}); break;
  case kMenuFullScreen: EnterFullScreen(engine); break;
  case kMenuWindowed: LeaveFullScreen(engine); break;
  case kMenuDefaultFont: ChooseFont(engine, kMenuDefaultFont); break;
  case kMenuVersion: ShowVersion(engine); break;
  case kMenuSkip: StartSkipping(engine); break;
  case kMenuRollback:
    if (StepBackAllowed(engine)) StepBack(engine);
    break;
  case kMenuClickPage:
    // Under autoclick the display format stays as it is.
    if (engine.textDisplay.autoClickMs != 0) break;
    CheckOneOf(engine, kMenuClickPage, {kMenuClickPage, kMenuClickDefault});
    text.pageMode = true;
    break;
  case kMenuClickDefault:
    CheckOneOf(engine, kMenuClickDefault, {kMenuClickPage, kMenuClickDefault});
    text.pageMode = false;
    break;
  case kMenuTextSlow:
  case kMenuTextNormal:
  case kMenuTextFast:
    CheckOneOf(engine, command, {kMenuTextSlow, kMenuTextNormal, kMenuTextFast});
    text.menuSpeed = command - kMenuTextSlow;
    break;
  case kMenuSoundOn:
  case kMenuSoundOff:
    CheckOneOf(engine, command, {kMenuSoundOn, kMenuSoundOff});
    engine.soundSettings.soundOn = command == kMenuSoundOn;
    break;
  case kMenuAutoMode: engine.modes.autoMode = true; break;
  case kMenuCdOn: CdOn(engine); break;
  case kMenuCdOff: CdOff(engine); break;
  case kMenuKidokuOn:
  case kMenuKidokuOff:
    CheckOneOf(engine, command, {kMenuKidokuOn, kMenuKidokuOff});
    engine.readMarks.skipStopsAtUnread = command == kMenuKidokuOn;
    break;
  case kMenuReset: ConfirmReset(engine); break;
  case kMenuCdDrive: ShowCdDriveDialog(engine); break;
  case kMenuVolumeDialog: ShowVolumeDialog(engine); break;
  default: break;
  }
}

void ConfirmClose(Engine& engine) {
  const bool timerWasRunning = engine.window.timerRunning;
  engine.window.timerRunning = false;
  const BoxAnswer answer = engine.platform.messageBox(Utf8ToCp932("終了確認"), Utf8ToCp932("終了しますか？"),
                                                      BoxButtons::YesNo, BoxIcon::Question);
  if (engine.window.destroyed) return;
  if (answer == BoxAnswer::No) {
    // Before the start-up has started the timer there is none to start again.
    engine.window.timerRunning = timerWasRunning;
    engine.window.timerLast = engine.platform.now();
    return;
  }
  engine.modes.autoMode = false;
  engine.modes.skipMode = false;
  StopVideo(engine);
  DestroyMainWindow(engine, EndReason::Closed);
}

void EndOnTerminationSignal(Engine& engine) {
  // As a confirmed close, without the question: nobody may be there to answer it.
  engine.modes.autoMode = false;
  engine.modes.skipMode = false;
  StopVideo(engine);
  DestroyMainWindow(engine, EndReason::Signal);
}

void ShowMenuBarNearTop(Engine& engine, int32_t y) {
  if (!engine.window.displayMode) return;
  MenuSettings& menu = engine.menu;
  if (y < kFullScreenMenuZone && menu.menuHidden) {
    menu.menuHidden = false;
    engine.platform.setMenuBarShown(true);
    PresentWholeDisplay(engine);
  } else if (y >= kFullScreenMenuZone && !menu.menuHidden) {
    menu.menuHidden = true;
    engine.platform.setMenuBarShown(false);
  }
}

namespace {

constexpr CommandEntry kMenuCommands[] = {
    {"menu_full", CommandClass::RunOnly, "", CmdMenuFull},
    {"menu_window", CommandClass::RunOnly, "", CmdMenuWindow},
    {"menu_click_page", CommandClass::RunOnly, "", CmdMenuClickPage},
    {"menu_click_def", CommandClass::RunOnly, "", CmdMenuClickDef},
    {"menu_automode", CommandClass::RunOnly, "", CmdMenuAutoMode},
    {"menu_dwavvol", CommandClass::RunOnly, "", CmdMenuDwavVol},
};

} // namespace

CommandTable MenuCommands() { return kMenuCommands; }
