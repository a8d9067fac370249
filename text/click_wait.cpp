// The click wait of the text display (`@`, `\`) and of `click`: a wait for
// the player that a click, Space or Enter, Ctrl or skip mode ends, auto mode
// and autoclick end by time, a right click hands to the right-click action and
// the wheel opens the lookback. The cursor of the wait animates meanwhile.
#include <algorithm>

#include "core/engine.h"
#include "core/wait_core.h"
#include "graphics/animation.h"
#include "menus/system_menu.h"
#include "persist/persistence.h"
#include "sound/media.h"
#include "text/text_display.h"

namespace {

constexpr uint32_t kFlushAfterMs = 1000;

uint32_t Remaining(int64_t total, uint32_t elapsed) {
  return total <= elapsed ? 0 : uint32_t(std::min<int64_t>(total - elapsed, UINT32_MAX));
}

// Whether the player ends the wait: a click (left button, Space, Enter), Ctrl held, skip mode.
bool PlayerEnds(Engine& engine, uint32_t clicksBefore) {
  InputState& input = engine.input;
  if (input.leftClick || input.leftClicks != clicksBefore) {
    input.leftClick = false;
    return true;
  }
  return KeyDown(engine, kKeyControl) || engine.modes.skipMode;
}

// A right click: the right-click action. True when it entered the right-click
// routine, asked for a game reset or loaded a game: the wait must end at once.
bool RightClick(Engine& engine) {
  engine.input.rightClick = false;
  TextDisplay& d = engine.textDisplay;
  if (engine.systemMenuSettings.rightClickMode == kRightClickSubroutine &&
      engine.clickCursors.backgroundSaved) {
    RestoreCursorBackground(engine);
    d.waitKind = kNoCursorWait;
  }
  const int depthBefore = engine.callStack.depth;
  SystemMenu(engine, kSystemMenuRightClick);
  const bool enteredRoutine = engine.control.rightGosubActive && engine.callStack.depth > depthBefore;
  return enteredRoutine || engine.life.systemResetRequest != 0 || engine.saves.justLoaded;
}

void PlayEndVoice(Engine& engine, int32_t kind) {
  if (engine.modes.skipMode) return;
  const std::string& voice =
      kind == kPageWait ? engine.textSettings.pageVoice : engine.textSettings.clickVoice;
  if (!voice.empty()) PlaySystemSound(engine, voice);
}

} // namespace

int64_t AutoModeMs(Engine& engine) {
  const int64_t t = engine.textSettings.autoModeTime;
  return t >= 0 ? t : int64_t(engine.textDisplay.lineCharacters) * -t;
}

bool ClickWait(Engine& engine, int32_t kind) {
  TextDisplay& d = engine.textDisplay;
  d.waitInterrupted = false;
  d.waitKind = kind;
  PumpEvents(engine);
  DropStaleClicks(engine);
  engine.input.leftClick = engine.input.rightClick = false;
  const auto interrupted = [&] {
    // The window is gone, a restart or the menu's reset is due: the line ends
    // (the reset redraws the screen, so the cursor's background stays as it is).
    d.waitKind = kNoCursorWait;
    d.waitInterrupted = true;
    return true;
  };
  if (WaitInterrupted(engine)) return interrupted();
  if (kind != kNoCursorWait) SaveCursorBackground(engine, kind, d.cursorX, d.cursorY);

  const uint32_t start = engine.platform.now();
  bool flushed = false, enteredRightClick = false;
  uint32_t clicksBefore = 0;
  MsgId taken = MsgId::None; // the message of the pass
  const WaitEnd end = RunWait(
      engine, WaitStyle{WaitIntake::Yielding, true, true, true},
      [&] {
        const uint32_t elapsed = engine.platform.now() - start;
        if (!flushed && elapsed > kFlushAfterMs) {
          FlushPersistentData(engine);
          flushed = true;
        }
        if (engine.modes.autoMode && elapsed >= AutoModeMs(engine) && !VoicePlaying(engine)) return true;
        if (d.autoClickMs > 0 && elapsed >= uint32_t(d.autoClickMs)) return true;
        clicksBefore = engine.input.leftClicks;
        taken = MsgId::None;
        return false;
      },
      [&](const Message* m) {
        if (m) {
          taken = m->id;
          return false;
        }
        // Under autoclick only the time ends the wait.
        if (d.autoClickMs <= 0) {
          if (PlayerEnds(engine, clicksBefore)) return true;
          if (engine.input.rightClick && RightClick(engine)) return enteredRightClick = true;
        }
        if (taken == MsgId::MouseWheel && engine.input.wheelDelta > 0) Lookback(engine);
        return false;
      },
      [&](uint32_t& sleep) {
        AnimateClickCursor(engine, d.waitKind);
        sleep = CursorIdleMs(engine, d.waitKind);
        const uint32_t now = engine.platform.now() - start;
        if (engine.modes.autoMode) sleep = std::min(sleep, Remaining(AutoModeMs(engine), now));
        if (d.autoClickMs > 0) sleep = std::min(sleep, Remaining(d.autoClickMs, now));
        if (!flushed) sleep = std::min(sleep, Remaining(kFlushAfterMs + 1, now));
        return false;
      });
  if (end == WaitEnd::Interrupted) return interrupted();
  if (enteredRightClick) {
    RestoreCursorBackground(engine);
    d.waitKind = kNoCursorWait;
    d.waitInterrupted = true;
    return true;
  }
  PlayEndVoice(engine, kind);
  RestoreCursorBackground(engine);
  d.waitKind = kNoCursorWait;
  return false;
}
