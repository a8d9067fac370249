// The button waits: the one that highlights the button under the pointer and
// returns its number on a click (in normal, text and choice mode), and the
// wait on the text links of a page. Both are waits for the player; their
// loops take one message per pass so that each message is judged on its own.
#include <algorithm>
#include <utility>

#include "core/engine.h"
#include "core/script_error.h"
#include "core/wait_core.h"
#include "graphics/animation.h"
#include "graphics/compose.h"
#include "graphics/effect.h"
#include "graphics/screen.h"
#include "graphics/sprites.h"
#include "menus/window_procedure.h"
#include "persist/persistence.h"
#include "sound/media.h"
#include "text/buttons.h"
#include "text/choices.h"
#include "text/pointer_targets.h"
#include "text/text_display.h"
#include "text/text_window.h"

namespace {

// A wait that lasts longer than this writes the persistent data once.
constexpr uint32_t kPersistAfterMs = 1000;
// The longest sleep of a pass with nothing queued.
constexpr uint32_t kPassSleepMs = 10;

// Composes what is marked dirty and shows it at once.
void ShowDirtyNow(Engine& engine) {
  if (IsEmpty(engine.screen.dirtyRect)) return;
  const ScreenRect rect = engine.screen.dirtyRect;
  Compose(engine, &rect);
  RunEffect(engine, 1, 0, {}, &rect);
}

// The part of (x, y, w, h) on the screen, for presenting it.
bool OnScreen(const Engine& engine, int32_t x, int32_t y, int32_t w, int32_t h, PixelRect& out) {
  const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(x) + w, engine.window.screenWidth);
  const int64_t y1 = std::min<int64_t>(int64_t(y) + h, engine.window.screenHeight);
  if (x0 >= x1 || y0 >= y1) return false;
  out = PixelRect{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
  return true;
}

// Copies a rectangle of a surface onto the display surface at (x, y) and shows it.
void CopyToDisplay(Engine& engine, const Surface& source, int32_t sx, int32_t sy, int32_t x, int32_t y,
                   int32_t w, int32_t h) {
  PixelRect shown;
  if (!HasPicture(source) || !OnScreen(engine, x, y, w, h, shown)) return;
  CopyRect(source, sx, sy, engine.screen.display, x, y, w, h);
  PresentDisplay(engine, shown);
}

// The text of a custom choice button at its pixel position, in the choices'
// highlight or normal colour. An entry the choice list does not hold draws nothing.
void DrawChoiceButtonText(Engine& engine, const ButtonEntry& e, bool highlighted) {
  const ChoiceList& list = engine.choices.list;
  if (e.choiceEntry < 0 || e.choiceEntry >= list.customCount) return;
  const ChoiceSettings& colours = engine.choiceSettings;
  int32_t column = -e.x, row = -e.y;
  DrawChoiceItem(engine, list.customTexts[size_t(e.choiceEntry)], column, row,
                 uint32_t(highlighted ? colours.highlightColour : colours.normalColour), ChoiceMode::Text);
}

void SetSpriteCell(Engine& engine, int32_t n, int32_t cell) {
  SpriteSlot* sprite = FindSprite(engine, n);
  if (sprite == nullptr) return;
  sprite->visible = 1;
  sprite->surface.cell = cell;
  MarkSpriteArea(engine, *sprite);
}

void Highlight(Engine& engine, const ButtonEntry& e) {
  switch (e.kind) {
  case ButtonKind::Picture:
    CopyToDisplay(engine, engine.buttons.sheet, e.sourceX, e.sourceY, e.x, e.y, e.width, e.height);
    break;
  case ButtonKind::Sprite:
    SetSpriteCell(engine, e.sprite, 1);
    ShowDirtyNow(engine);
    break;
  case ButtonKind::Specification:
    SetSpriteCell(engine, e.sprite, 1);
    ApplySpriteSpec(engine, engine.buttons.settings.defaultSpecification);
    ApplySpriteSpec(engine, e.specification);
    ShowDirtyNow(engine);
    break;
  case ButtonKind::ChoiceText: DrawChoiceButtonText(engine, e, true); break;
  }
}

// nextHighlighted: whether another button is highlighted right after.
void Unhighlight(Engine& engine, const ButtonEntry& e, bool nextHighlighted) {
  switch (e.kind) {
  case ButtonKind::Picture:
    CopyToDisplay(engine, engine.screen.work, e.x, e.y, e.x, e.y, e.width, e.height);
    break;
  case ButtonKind::Sprite:
    SetSpriteCell(engine, e.sprite, 0);
    ShowDirtyNow(engine);
    break;
  case ButtonKind::Specification:
    SetSpriteCell(engine, e.sprite, 0);
    if (!nextHighlighted) ApplySpriteSpec(engine, engine.buttons.settings.defaultSpecification);
    ShowDirtyNow(engine);
    break;
  case ButtonKind::ChoiceText: DrawChoiceButtonText(engine, e, false); break;
  }
}

// Sprites of sprite buttons at cell 0, the default specification applied, and
// the choice texts drawn in the normal colour. True when the table holds choice texts.
bool ShowButtonsAtRest(Engine& engine) {
  ButtonTable& table = engine.buttons;
  bool hasText = false;
  for (int32_t i = 0; i < table.count; ++i) {
    const ButtonEntry& e = table.entries[static_cast<size_t>(i)];
    if (e.kind == ButtonKind::Specification) {
      if (table.settings.defaultSpecification.empty())
        ScriptFail(engine, "エラー", "exbtn命令を使ったときには必ずexbtn_d命令も必要です。");
      ApplySpriteSpec(engine, table.settings.defaultSpecification);
      SetSpriteCell(engine, e.sprite, 0);
    } else if (e.kind == ButtonKind::Sprite) {
      SetSpriteCell(engine, e.sprite, 0);
    }
  }
  ShowDirtyNow(engine);
  for (int32_t i = 0; i < table.count; ++i) {
    const ButtonEntry& e = table.entries[static_cast<size_t>(i)];
    if (e.kind != ButtonKind::ChoiceText) continue;
    DrawChoiceButtonText(engine, e, false);
    hasText = true;
  }
  return hasText;
}

// The first steps of a wait: stale input dropped as the mode asks, one
// message handled, both click flags cleared.
void PrepareInput(Engine& engine, ButtonWaitMode mode) {
  CollectEvents(engine);
  if (mode == ButtonWaitMode::Text) {
    // A click made while the text ran stops skipping and auto mode, as the click wait's would.
    const int releases =
        engine.messages.removeAll(MsgId::LButtonUp) + engine.messages.removeAll(MsgId::RButtonUp);
    if (releases > 0) engine.modes = InputModes{};
  } else {
    engine.modes.skipMode = false;
  }
  Message m;
  if (mode == ButtonWaitMode::Choice) engine.messages.peek(m, MsgId::Command, MsgId::Command, true);
  DropStaleClicks(engine);
  engine.messages.removeAll(MsgId::RButtonUp);
  PumpEvents(engine);
  engine.input.leftClick = engine.input.rightClick = false;
}

// Shows the text window's layer again over the window rectangle.
void RedrawTextWindow(Engine& engine) {
  const TextWindow& w = engine.textWindow;
  if (!w.shown) return;
  const ScreenRect rect{w.winX1, w.winY1, w.winX2, w.winY2};
  DrawTextWindow(engine, &rect);
  CopyToDisplay(engine, engine.screen.work, w.winX1, w.winY1, w.winX1, w.winY1, w.winX2 - w.winX1 + 1,
                w.winY2 - w.winY1 + 1);
}

// Whether auto mode or autoclick ends a text-mode wait begun at start, by
// the rules of the click wait: auto mode after its time once no voice plays,
// autoclick after its own time.
bool TimeEndsTextWait(Engine& engine, uint32_t start) {
  const uint32_t elapsed = engine.platform.now() - start;
  if (engine.modes.autoMode && elapsed >= AutoModeMs(engine) && !VoicePlaying(engine)) return true;
  const int32_t autoClick = engine.textDisplay.autoClickMs;
  return autoClick > 0 && elapsed >= uint32_t(autoClick);
}

// A game loaded while the wait ran ends it; the flag is consumed here.
bool TakeJustLoaded(Engine& engine) {
  if (!engine.saves.justLoaded) return false;
  engine.saves.justLoaded = false;
  return true;
}

struct WaitRun {
  Engine& engine;
  ButtonWaitMode mode;
  bool hasText = false;
  uint32_t start = 0;

  // Results other than a click: the wait's time is recorded, and text buttons
  // outside choice mode leave an empty page behind.
  int32_t finish(int32_t result, bool clearPage) {
    engine.buttons.lastWaitMs = engine.platform.now() - start;
    if (clearPage && hasText && mode != ButtonWaitMode::Choice) {
      ClearTextPage(engine);
      CommitLookbackPage(engine);
    }
    return result;
  }
};

} // namespace

int32_t ButtonWait(Engine& engine, ButtonWaitMode mode) {
  ButtonTable& table = engine.buttons;
  const bool keepWindow = engine.buttonSettings.keepWindow;
  if (mode == ButtonWaitMode::Normal && !keepWindow) HideTextWindow(engine);
  PrepareInput(engine, mode);
  if (mode != ButtonWaitMode::Normal) RedrawTextWindow(engine);
  WaitRun run{engine, mode};
  run.hasText = ShowButtonsAtRest(engine);

  std::array<PixelRect, kButtonTableSize> targets;
  const PointerTargetsScope offered(engine.platform, ButtonTargets(table, targets));
  run.start = engine.platform.now();
  int32_t highlighted = -1;
  int32_t result = kButtonNone;
  bool started = false, persisted = false;
  const ButtonWaitSettings& settings = table.settings;
  MsgId taken = MsgId::None; // the message of the pass
  const WaitEnd end = RunWait(
      engine, WaitStyle{WaitIntake::Yielding, true},
      [&] {
        taken = MsgId::None;
        // Once the wait for the player has begun (input due at its start has come): the
        // pointer's place is queued and the wait's time counts from here.
        if (!started) {
          started = true;
          PostPointerMove(engine);
          run.start = engine.platform.now();
        }
        if (TakeJustLoaded(engine)) {
          result = run.finish(kButtonNone, false);
          return true;
        }
        const uint32_t elapsed = engine.platform.now() - run.start;
        if (!persisted && elapsed > kPersistAfterMs) {
          persisted = true;
          FlushPersistentData(engine);
        }
        if (settings.timeoutMs < 0 || elapsed <= uint32_t(settings.timeoutMs)) return false;
        FlushPersistentData(engine);
        run.finish(0, false);
        table.lastWaitMs = uint32_t(settings.timeoutMs);
        result = engine.buttonSettings.useWheel ? kButtonTimeoutWithWheel : kButtonTimeoutOrWheelUp;
        return true;
      },
      [&](const Message* m) {
        if (m) {
          taken = m->id;
          if (m->id != MsgId::MouseMove) return false;
          const int32_t px = engine.input.pointerX, py = engine.input.pointerY;
          if (CrossesAreaLine(settings.areaLine, py)) {
            if (!keepWindow) {
              CopyRect(engine.screen.work, 0, 0, engine.screen.display, 0, 0, engine.window.screenWidth,
                       engine.window.screenHeight);
              PresentWholeDisplay(engine);
            }
            result = run.finish(kButtonLeftArea, true);
            return true;
          }
          const int32_t hit = ButtonAt(table, px, py);
          if (hit != highlighted) {
            if (highlighted >= 0) Unhighlight(engine, table.entries[size_t(highlighted)], hit >= 0);
            if (hit >= 0) Highlight(engine, table.entries[size_t(hit)]);
            highlighted = hit;
          }
          return false;
        }
        if (mode != ButtonWaitMode::Normal && KeyDown(engine, kKeyControl)) {
          result = run.finish(kButtonNone, false);
          return true;
        }
        const bool pressed = settings.pressMode && KeyDown(engine, Platform::kMouseLeft);
        if (pressed || engine.input.leftClick) {
          engine.input.leftClick = false;
          result =
              run.finish(highlighted >= 0 ? table.entries[size_t(highlighted)].number : kButtonNone, true);
          return true;
        }
        if (taken == MsgId::MouseWheel && engine.buttonSettings.useWheel) {
          result = run.finish(engine.input.wheelDelta > 0 ? kButtonTimeoutOrWheelUp : kButtonWheelDown, true);
          return true;
        }
        if (engine.input.rightClick) {
          engine.input.rightClick = false;
          result = run.finish(kButtonRightClick, true);
          return true;
        }
        if (mode != ButtonWaitMode::Text) return false;
        // Under autoclick only the time ends the wait.
        if (TimeEndsTextWait(engine, run.start) ||
            (engine.textDisplay.autoClickMs <= 0 && engine.modes.skipMode)) {
          result = run.finish(kButtonNone, false);
          return true;
        }
        return false;
      },
      [](uint32_t& sleep) {
        sleep = kPassSleepMs;
        return false;
      });
  return end == WaitEnd::Interrupted ? run.finish(kButtonNone, false) : result;
}

int32_t LinkAt(std::span<const TextLink> links, int32_t pitchY, int32_t x, int32_t y) {
  for (size_t i = links.size(); i-- > 0;) {
    const TextLink& l = links[i];
    if (l.startX <= x && int64_t(x) <= int64_t(l.endX) - 1 && l.y <= y &&
        int64_t(y) <= int64_t(l.y) + pitchY - 1)
      return static_cast<int32_t>(i);
  }
  return -1;
}

void DrawLinkUnderline(Surface& surface, const TextLink& link, int32_t pitchY, uint32_t rgb) {
  const int32_t row = static_cast<int32_t>(int64_t(link.y) + pitchY - 2);
  FillRect(surface, link.startX, row, static_cast<int32_t>(int64_t(link.endX) - 2), row, rgb);
}

int32_t TextLinkWait(Engine& engine) {
  engine.modes.skipMode = false;
  DropStaleClicks(engine);
  engine.input.leftClick = engine.input.rightClick = false;
  // The snapshot lives where the button sheet did: the sheet is gone afterwards.
  Surface& snapshot = engine.buttons.sheet;
  const Surface& display = engine.screen.display;
  if (HasPicture(display) && CreateSurface(snapshot, display.bitmap.width, display.bitmap.height))
    CopyRect(display, 0, 0, snapshot, 0, 0, display.bitmap.width, display.bitmap.height);
  else
    FreeSurface(snapshot);

  const int32_t pitchY = engine.textWindow.pitchY;
  int32_t highlighted = -1;
  int32_t result = kButtonNone;
  bool started = false;
  RunWait(
      engine, WaitStyle{WaitIntake::Yielding, true},
      [&] {
        // Once the wait for the player has begun: the pointer's place is queued.
        if (!std::exchange(started, true)) PostPointerMove(engine);
        return TakeJustLoaded(engine);
      },
      [&](const Message* m) {
        const TextLinkTable& table = engine.textDisplay.links;
        const std::span<const TextLink> links(table.links.data(),
                                              size_t(std::clamp(table.count, 0, kLinkTableSize)));
        if (m) {
          if (m->id != MsgId::MouseMove) return false;
          const int32_t hit = LinkAt(links, pitchY, engine.input.pointerX, engine.input.pointerY);
          if (hit == highlighted) return false;
          if (highlighted >= 0) {
            const TextLink& old = links[size_t(highlighted)];
            CopyToDisplay(engine, snapshot, old.startX, old.y, old.startX, old.y, old.endX - old.startX,
                          pitchY);
          }
          if (hit >= 0) {
            const TextLink& link = links[size_t(hit)];
            DrawLinkUnderline(engine.screen.display, link, pitchY, uint32_t(engine.textSettings.linkColour));
            PixelRect shown;
            if (OnScreen(engine, link.startX, link.y + pitchY - 2, link.endX - 1 - link.startX, 1, shown))
              PresentDisplay(engine, shown);
          }
          highlighted = hit;
          return false;
        }
        if (engine.input.leftClick) {
          engine.input.leftClick = false;
          result = highlighted >= 0 ? links[size_t(highlighted)].number : kButtonNone;
          return true;
        }
        if (engine.input.rightClick) {
          engine.input.rightClick = false;
          result = kButtonRightClick;
          return true;
        }
        return false;
      },
      [](uint32_t& sleep) {
        sleep = kPassSleepMs;
        return false;
      });
  FreeSurface(snapshot);
  return result;
}
