// The right-click action and the system menu: depending on the right-click
// mode a right click opens the menu of `rmenu` items over the dimmed screen,
// calls the right-click routine, shows the lookback or does nothing; the
// menu's actions (window erase, load, save, reset, skip, the dialogs, return
// to the title) are also what `systemcall` runs. The text of the page is kept
// aside while the menu covers it and put back when the menu ends.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/control_flow.h"
#include "core/engine.h"
#include "core/main_loop.h"
#include "graphics/animation.h"
#include "graphics/compose.h"
#include "graphics/effect.h"
#include "graphics/screen.h"
#include "menus/menu_bar.h"
#include "menus/save_load_menu.h"
#include "menus/system_menu.h"
#include "menus/yes_no_prompt.h"
#include "persist/rollback.h"
#include "platform/encoding.h"
#include "sound/media.h"
#include "text/choices.h"
#include "text/text_window.h"

namespace {

// How an action ends: "stop" puts the page back and shows it, "leave" leaves the screen as the action made
// it.
enum class ActionEnd { Stop, Leave, BackToMenu };

void SaveTextLayer(Engine& engine) {
  SystemMenuState& state = engine.systemMenu;
  state.savedTextPixels = engine.screen.textLayer.bitmap.pixels;
  state.savedCoverage = engine.screen.textCoverage;
  state.textLayerRestored = false;
}

void RestoreTextLayer(Engine& engine) {
  SystemMenuState& state = engine.systemMenu;
  std::vector<uint8_t>& pixels = engine.screen.textLayer.bitmap.pixels;
  // A layer made again meanwhile (another screen size) keeps what it has.
  if (state.savedTextPixels.size() == pixels.size())
    std::copy(state.savedTextPixels.begin(), state.savedTextPixels.end(), pixels.begin());
  if (state.savedCoverage.size() == engine.screen.textCoverage.size())
    std::copy(state.savedCoverage.begin(), state.savedCoverage.end(), engine.screen.textCoverage.begin());
  MarkTextLayerInked(engine.screen, 0, INT32_MAX);
  state.textLayerRestored = true;
}

void ComposeAndShowAtOnce(Engine& engine) {
  Compose(engine, nullptr);
  RunEffect(engine, 1, 0, {}, nullptr);
}

void RunWindowEffect(Engine& engine) {
  const EffectEntry& effect = engine.effects.window;
  RunEffect(engine, effect.type, effect.duration, effect.mask, nullptr);
}

void AskForGameReset(Engine& engine) {
  StopAllMedia(engine); // the video is closed and its temporary file removed with it
  engine.life.systemResetRequest = 1;
}

// The window leaves the screen (with mode_saya the low sprites, bars and
// numbers too) until the player clicks; then it comes back.
void EraseWindowUntilClick(Engine& engine, bool rightClick) {
  if (rightClick) RestoreTextLayer(engine);
  TextWindow& w = engine.textWindow;
  w.inComposition = 0;
  engine.scene.windowErase = true;
  Compose(engine, nullptr);
  RunWindowEffect(engine);

  DropStaleClicks(engine);
  InputState& input = engine.input;
  input.leftClick = input.rightClick = false;
  RunWait(
      engine, WaitStyle{WaitIntake::Yielding, true}, kNeverDue,
      [&](const Message* m) {
        if (m || !(input.leftClick || input.rightClick)) return false;
        input.leftClick = input.rightClick = false;
        return true;
      },
      kRestUnlimited);
  engine.scene.windowErase = false;
  w.inComposition = 1;
  Compose(engine, nullptr);
  RunWindowEffect(engine);
}

// Load (mode 0) or save (mode 1): the slot list and the prompt until the
// player confirms a slot or cancels the list.
ActionEnd SaveOrLoad(Engine& engine, int mode) {
  const std::string question = Utf8ToCp932(mode == kSaveMode ? "にセーブします。よろしいですか？"
                                                             : "をロードします。よろしいですか？");
  for (;;) {
    ClearTextLayer(engine);
    ShowMenuScreen(engine);
    std::string label;
    const int slot = ShowSaveLoadMenu(engine, mode, label);
    if (slot < 0 || WaitInterrupted(engine)) return ActionEnd::Stop;
    ShowMenuScreen(engine);
    if (YesNoPrompt(engine, label + question) != 1) {
      if (WaitInterrupted(engine)) return ActionEnd::Stop;
      continue;
    }
    if (mode == kLoadMode) {
      LoadGame(engine, slot + 1);
      engine.saves.justLoaded = true;
      return ActionEnd::Leave;
    }
    if (!SaveGame(engine, slot + 1))
      engine.platform.messageBox(Utf8ToCp932("エラー"), Utf8ToCp932("セーブファイルを書き込めませんでした。"),
                                 BoxButtons::Ok, BoxIcon::Error);
    return ActionEnd::Stop;
  }
}

ActionEnd RunAction(Engine& engine, int32_t action, bool rightClick) {
  TextWindow& w = engine.textWindow;
  switch (action) {
  case kActionLookback:
    ComposeAndShowAtOnce(engine);
    if (rightClick) {
      RestoreTextLayer(engine);
      if (Lookback(engine) == 0) ComposeAndShowAtOnce(engine);
    } else {
      Lookback(engine);
    }
    return ActionEnd::Leave;
  case kActionWindowErase: EraseWindowUntilClick(engine, rightClick); return ActionEnd::Leave;
  case kActionLoad: return SaveOrLoad(engine, kLoadMode);
  case kActionSave: return SaveOrLoad(engine, kSaveMode);
  case kActionReset:
    ClearTextLayer(engine);
    ShowMenuScreen(engine);
    if (YesNoPrompt(engine, Utf8ToCp932("終了します。よろしいですか？")) == 1) {
      AskForGameReset(engine);
      return ActionEnd::Leave;
    }
    return rightClick && !WaitInterrupted(engine) ? ActionEnd::BackToMenu : ActionEnd::Stop;
  case kActionRollback:
    // Nothing to step back to: the menu ends as it came.
    if (!StepBack(engine)) return ActionEnd::Stop;
    return ActionEnd::Leave;
  case kActionSkip: engine.messages.post(Message{MsgId::Command, 0, 0, kMenuSkip}); return ActionEnd::Stop;
  case kActionSaveDialog:
  case kActionLoadDialog:
    engine.platform.saveLoadDialog(action == kActionSaveDialog, engine.messages);
    return ActionEnd::Leave;
  case kActionResetDialog:
    if (engine.platform.messageBox(Utf8ToCp932("タイトルに戻る"),
                                   Utf8ToCp932("タイトルに戻ります。よろしいですか？"), BoxButtons::YesNo,
                                   BoxIcon::Question) == BoxAnswer::Yes)
      AskForGameReset(engine);
    return ActionEnd::Leave;
  default:
    // lookback2: the page is emptied and the window hidden; the dimmed screen stays until the next
    // composition.
    ClearTextPage(engine);
    w.inComposition = 0;
    w.shown = 0;
    return ActionEnd::Leave;
  }
}

// The menu and its actions, from the saved text layer on.
void RunSystemMenu(Engine& engine, int32_t action) {
  const bool rightClick = action == kSystemMenuRightClick;
  TextWindow& w = engine.textWindow;
  SaveTextLayer(engine);
  w.shown = 0;
  engine.choices.wait.menuBackgroundDrawn = false;

  ActionEnd end = ActionEnd::BackToMenu;
  while (end == ActionEnd::BackToMenu) {
    int32_t chosen = action;
    if (rightClick) {
      ClearTextLayer(engine);
      const SystemMenuSettings& settings = engine.systemMenuSettings;
      std::vector<std::string> texts;
      const int shown = SystemMenuItemsShown(engine);
      for (int i = 0; i < shown; ++i)
        texts.push_back(settings.items[size_t(i)].text);
      engine.choices.wait.menuBackgroundDrawn = false;
      const int picked = ChoiceWait(engine, texts, 0, 0, ChoiceMode::Menu);
      if (engine.life.menuResetRequest || WaitInterrupted(engine)) return;
      if (picked < 0 || picked >= shown) {
        RestoreTextLayer(engine);
        ComposeAndShowAtOnce(engine);
        return;
      }
      chosen = settings.items[size_t(picked)].action;
    }
    end = RunAction(engine, chosen, rightClick);
  }
  if (end == ActionEnd::Stop && !WaitInterrupted(engine)) {
    if (!engine.systemMenu.textLayerRestored) RestoreTextLayer(engine);
    ComposeAndShowAtOnce(engine);
  }
}

// Marks the menu active for its lifetime, also when a script error leaves it.
struct ActiveMenu {
  SystemMenuState& state;
  explicit ActiveMenu(SystemMenuState& s) : state(s) { state.active = true; }
  ~ActiveMenu() { state.active = false; }
  ActiveMenu(const ActiveMenu&) = delete;
  ActiveMenu& operator=(const ActiveMenu&) = delete;
};

} // namespace

void PlayMenuVoice(Engine& engine, int number) {
  if (number < 1 || number > 7) return;
  const std::string& file = engine.systemMenuSettings.voices[size_t(number - 1)];
  if (!file.empty()) PlaySystemSound(engine, file, false);
}

void ShowMenuScreen(Engine& engine) {
  if (!engine.choices.wait.menuBackgroundDrawn) {
    DrawMenuBackground(engine);
    return;
  }
  // The work surface still holds the dimmed screen: the menu draws its cells onto the display only.
  ScreenSurfaces& screen = engine.screen;
  CopyRect(screen.work, 0, 0, screen.display, 0, 0, engine.window.screenWidth, engine.window.screenHeight);
  PresentWholeDisplay(engine);
}

int SystemMenuItemsShown(const Engine& engine) {
  const SystemMenuSettings& m = engine.systemMenuSettings;
  const int64_t height = engine.window.screenHeight, pitch = m.pitchY;
  int n = int(std::min(m.items.size(), kMaxSystemMenuItems));
  if (pitch <= 0) return n;
  // ChoiceWait puts the menu's top (n / 2) lines above the middle of the screen.
  auto fits = [&](int64_t count) {
    const int64_t top = height / 2 - (count / 2) * pitch;
    return top >= 0 && top + count * pitch <= height;
  };
  while (n > 1 && !fits(n))
    --n;
  return n;
}

void SystemMenu(Engine& engine, int32_t action) {
  const bool rightClick = action == kSystemMenuRightClick;
  const int32_t mode = engine.systemMenuSettings.rightClickMode;
  SystemMenuState& state = engine.systemMenu;
  if (rightClick && (mode == kRightClickOff || state.rightClickEnabled == 0)) return;
  if (state.active) return;
  const ActiveMenu activeMenu(state);

  if (mode == kRightClickSubroutine) {
    // A right click inside the routine does not start it a second time.
    if (rightClick && !engine.control.rightGosubActive)
      CallRgosub(engine, engine.control.interruptedWaitKind);
    return;
  }
  if (mode == kRightClickLookback) {
    Lookback(engine);
    return;
  }
  if (rightClick && mode != kRightClickSystemMenu) return;
  if (rightClick && engine.systemMenuSettings.items.empty()) return;
  RunSystemMenu(engine, action);
}
