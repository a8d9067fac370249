// ChoiceWait: shows the items of a choice and waits until the player picks
// one. The item under the pointer is drawn in the highlight colour; a left
// click (or Space, Enter) picks it; a right click is the right-click action
// in the text window and cancels the system menu.
#include <algorithm>
#include <array>

#include "core/engine.h"
#include "core/wait_core.h"
#include "graphics/animation.h"
#include "graphics/compose.h"
#include "graphics/effect.h"
#include "menus/window_procedure.h"
#include "text/choices.h"
#include "text/pointer_targets.h"
#include "text/text_window.h"

namespace {

// The longest sleep of a pass with nothing to do: input latency while waiting.
constexpr uint32_t kIdleSleepMs = 10;

// Where the items lie: the text grid of the window, or the centred menu.
// Each wait keeps its own: the menu a right click opens on a choice is a
// choice wait of its own, and the choice must still find its items after it.
struct ItemArea {
  ChoiceMode mode = ChoiceMode::Text;
  int count = 0;
  int32_t startCol = 0;
  // Text mode: the text-grid row each item starts on (one more entry than
  // items), and the cells of the widest item.
  std::array<int32_t, kMaxChoiceItems + 1> rowStart{};
  int32_t widest = 0;
  // Menu mode: the left and right edges, and the top of the first item.
  int32_t menuX1 = 0;
  int32_t menuX2 = 0;
  int32_t menuTop = 0;
  int32_t menuPitchY = 0;
};

void PlayVoice(Engine& engine, const std::string& file) {
  if (!file.empty()) PlaySystemSound(engine, file, false);
}

ItemArea MenuArea(const Engine& engine, std::span<const std::string> items, int count) {
  const int32_t width = engine.window.screenWidth, height = engine.window.screenHeight;
  const SystemMenuSettings& m = engine.systemMenuSettings;
  size_t longest = 0;
  for (int i = 0; i < count; ++i)
    longest = std::max(longest, items[size_t(i)].size());
  const int32_t half = int32_t(std::min<int64_t>(int64_t(m.pitchX) * int64_t(longest) / 4, width));
  ItemArea a{ChoiceMode::Menu, count};
  a.menuX1 = width / 2 - half;
  a.menuX2 = width / 2 + half;
  a.menuPitchY = m.pitchY;
  a.menuTop = height / 2 - (count / 2) * m.pitchY;
  return a;
}

// The item drawn at pixel (x, y) of the menu: both kept positive, so that they stay pixel coordinates.
void MenuItemPosition(const ItemArea& a, int i, int32_t& column, int32_t& row) {
  column = -std::max(a.menuX1, 1);
  row = -std::max(a.menuTop + i * a.menuPitchY, 1);
}

void DrawItem(Engine& engine, const ItemArea& a, std::span<const std::string> items, int i, uint32_t colour) {
  int32_t column = a.startCol, row = a.rowStart[size_t(i)];
  if (a.mode == ChoiceMode::Menu) MenuItemPosition(a, i, column, row);
  DrawChoiceItem(engine, items[size_t(i)], column, row, colour, a.mode);
}

// The item under the pointer, or -1.
int ItemAt(const Engine& engine, const ItemArea& a, int32_t x, int32_t y) {
  if (a.mode == ChoiceMode::Menu) {
    if (x < a.menuX1 || x >= a.menuX2) return -1;
    for (int i = 0; i < a.count; ++i) {
      const int32_t top = a.menuTop + i * a.menuPitchY;
      if (y >= top && y < top + a.menuPitchY) return i;
    }
    return -1;
  }
  const TextWindow& w = engine.textWindow;
  const int64_t left = int64_t(w.textX) + int64_t(a.startCol) * w.pitchX;
  if (x <= left || x > left + int64_t(a.widest) * w.pitchX) return -1;
  for (int i = 0; i < a.count; ++i) {
    const int64_t top = int64_t(w.textY) + int64_t(a.rowStart[size_t(i)]) * w.pitchY;
    const int64_t bottom = int64_t(w.textY) + int64_t(a.rowStart[size_t(i) + 1]) * w.pitchY;
    if (y >= top && y < bottom) return i;
  }
  return -1;
}

// Each item's area, as ItemAt finds it: the pointer's targets of a controller.
std::span<const PixelRect> ItemTargets(const Engine& engine, const ItemArea& a,
                                       std::array<PixelRect, kMaxChoiceItems>& out) {
  const TextWindow& w = engine.textWindow;
  for (int i = 0; i < a.count; ++i) {
    if (a.mode == ChoiceMode::Menu) {
      out[size_t(i)] = {a.menuX1, a.menuTop + i * a.menuPitchY, a.menuX2 - a.menuX1, a.menuPitchY};
    } else {
      const int32_t top = w.textY + a.rowStart[size_t(i)] * w.pitchY;
      out[size_t(i)] = {w.textX + a.startCol * w.pitchX + 1, top, a.widest * w.pitchX,
                        (a.rowStart[size_t(i) + 1] - a.rowStart[size_t(i)]) * w.pitchY};
    }
  }
  return {out.data(), size_t(a.count)};
}

// Step 1 of a pass: the highlight follows the pointer.
void FollowPointer(Engine& engine, const ItemArea& a, std::span<const std::string> items) {
  ChoiceWaitState& s = engine.choices.wait;
  const bool menu = a.mode == ChoiceMode::Menu;
  const uint32_t normal =
      uint32_t(menu ? engine.systemMenuSettings.normalColour : engine.choiceSettings.normalColour);
  const uint32_t highlight =
      uint32_t(menu ? engine.systemMenuSettings.highlightColour : engine.choiceSettings.highlightColour);
  const int hit = ItemAt(engine, a, engine.input.pointerX, engine.input.pointerY);
  if (hit == s.highlighted) return;
  if (hit >= 0)
    PlayVoice(engine, menu ? engine.systemMenuSettings.voices[2] : engine.choiceSettings.voices[1]);
  if (s.highlighted >= 0) DrawItem(engine, a, items, s.highlighted, normal);
  if (hit >= 0) DrawItem(engine, a, items, hit, highlight);
  s.highlighted = hit;
}

// The right click in the text window: the right-click action. True when it
// ended the choice (the right-click routine runs, a reset was asked for or a
// game was loaded).
bool RightClickAction(Engine& engine) {
  CallStack& stack = engine.callStack;
  ControlFlow& control = engine.control;
  const int depth = stack.depth;
  const bool routineRan = control.rightGosubActive;
  control.interruptedWaitKind = kChoiceWaitKind;
  SystemMenu(engine, kSystemMenuRightClick);
  ChoiceWaitState& s = engine.choices.wait;
  s.enteredRightGosub = !routineRan && control.rightGosubActive && stack.depth == depth + 1;
  return s.enteredRightGosub || engine.life.systemResetRequest != 0 || engine.saves.justLoaded;
}

} // namespace

int ChoiceWait(Engine& engine, std::span<const std::string> items, int32_t startCol, int32_t startRow,
               ChoiceMode mode) {
  ChoiceWaitState& s = engine.choices.wait;
  const bool menu = mode == ChoiceMode::Menu;
  const int count = int(std::min<size_t>(items.size(), kMaxChoiceItems));
  PlayVoice(engine, menu ? engine.systemMenuSettings.voices[0] : engine.choiceSettings.voices[0]);
  engine.modes.skipMode = false;
  s.enteredRightGosub = false;
  s.highlighted = -1;

  TextWindow& w = engine.textWindow;
  if (menu) {
    DrawMenuBackground(engine);
    w.inComposition = 1;
  } else if (w.shown) {
    w.inComposition = 1;
    Compose(engine, nullptr);
    RunEffect(engine, 1, 0, {}, nullptr);
  } else {
    ShowTextWindow(engine);
  }

  ItemArea area = menu ? MenuArea(engine, items, count) : ItemArea{ChoiceMode::Text, count, startCol};
  const uint32_t normal =
      uint32_t(menu ? engine.systemMenuSettings.normalColour : engine.choiceSettings.normalColour);
  int32_t row = startRow;
  for (int i = 0; i < count; ++i) {
    int32_t column = startCol;
    area.rowStart[size_t(i)] = row;
    if (menu) MenuItemPosition(area, i, column, row);
    area.widest = std::max(area.widest, DrawChoiceItem(engine, items[size_t(i)], column, row, normal, mode));
  }
  area.rowStart[size_t(count)] = row;

  BeginPointerWait(engine);
  std::array<PixelRect, kMaxChoiceItems> targets;
  const PointerTargetsScope offered(engine.platform, ItemTargets(engine, area, targets));
  int chosen = -1;
  const WaitEnd end = RunWait(
      engine, WaitStyle{WaitIntake::One, true, !menu}, kNeverDue,
      [&](const Message* m) {
        if (m) {
          if (m->id == MsgId::MouseMove) FollowPointer(engine, area, items);
          return false;
        }
        if (engine.input.leftClick) {
          engine.input.leftClick = false;
          if (s.highlighted >= 0) {
            PlayVoice(engine, menu ? engine.systemMenuSettings.voices[3] : engine.choiceSettings.voices[2]);
            DrawItem(engine, area, items, s.highlighted, normal);
            chosen = s.highlighted;
            return true;
          }
        }
        if (engine.input.rightClick) {
          engine.input.rightClick = false;
          if (menu) PlayVoice(engine, engine.systemMenuSettings.voices[1]);
          if (s.highlighted >= 0) DrawItem(engine, area, items, s.highlighted, normal);
          if (menu || RightClickAction(engine)) return true;
          // Back at the choice: the highlight is found again where the pointer is now.
          s.highlighted = -1;
          PostPointerMove(engine);
        }
        return false;
      },
      [](uint32_t& sleep) {
        sleep = kIdleSleepMs;
        return false;
      });
  if (end == WaitEnd::Interrupted) return engine.life.menuResetRequest ? 0 : -1;
  return chosen;
}
