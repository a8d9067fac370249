// The button table: adding, replacing, deleting and cancelling entries, the
// hit test of the button waits, and the button sheet their highlights and
// blt copy from. Entries never go beyond the table: a full table takes no more.
#include <algorithm>

#include "core/engine.h"
#include "text/button_sheet.h"
#include "text/buttons.h"
#include "text/choices.h"

namespace {

// Where delbtn moves a deleted button.
constexpr int32_t kDeletedButtonX = 999;

// Corners are inclusive: x 10 and width 5 give right 14. The sum is made in 64 bits so that large
// script values cannot overflow it.
ButtonEntry WithCorners(ButtonEntry entry) {
  entry.right = static_cast<int32_t>(int64_t(entry.x) + entry.width - 1);
  entry.bottom = static_cast<int32_t>(int64_t(entry.y) + entry.height - 1);
  return entry;
}

} // namespace

bool AddButton(ButtonTable& table, const ButtonEntry& entry) {
  if (table.count >= kButtonTableSize) return false;
  table.entries[static_cast<size_t>(table.count++)] = WithCorners(entry);
  return true;
}

bool AddOrReplaceButton(ButtonTable& table, const ButtonEntry& entry) {
  // The search runs from the newest entry, so if a number was added twice only the later one is
  // replaced. A deleted entry matches too, and its slot is used again.
  for (int32_t i = table.count - 1; i >= 0; --i) {
    if (table.entries[static_cast<size_t>(i)].number == entry.number) {
      table.entries[static_cast<size_t>(i)] = WithCorners(entry);
      return true;
    }
  }
  return AddButton(table, entry);
}

void DeleteButtons(ButtonTable& table, int32_t number) {
  for (int32_t i = 0; i < table.count; ++i) {
    ButtonEntry& entry = table.entries[static_cast<size_t>(i)];
    if (entry.number != number) continue;
    entry.x = kDeletedButtonX;
    // The entry keeps its slot, so indices and count do not change; this flag is what makes the
    // hit test skip it.
    entry.deleted = true;
  }
}

void CancelButtons(ButtonTable& table, int32_t n) {
  if (n <= 0) return;
  // Drops the newest n entries: of 5, n 2 leaves 3 and n 9 leaves none.
  table.count = n >= table.count ? 0 : table.count - n;
}

// The sheet is left alone; CmdBtnDef frees or reloads it afterwards.
void ResetButtonTable(ButtonTable& table) {
  table.count = 0;
  table.settings = ButtonWaitSettings{};
}

int32_t ButtonAt(const ButtonTable& table, int32_t x, int32_t y) {
  // Newest first, so where buttons overlap the one added last gets the hit.
  for (int32_t i = std::min(table.count, kButtonTableSize) - 1; i >= 0; --i) {
    const ButtonEntry& e = table.entries[static_cast<size_t>(i)];
    // With mask 3, buttons numbered 3 or less do not respond.
    if (e.deleted || e.number <= table.settings.mask) continue;
    if (e.x <= x && x <= e.right && e.y <= y && y <= e.bottom) return i;
  }
  return -1;
}

// The span points into out, so it is valid only as long as that array is.
std::span<const PixelRect> ButtonTargets(const ButtonTable& table, std::array<PixelRect, kButtonTableSize>& out) {
  size_t n = 0;
  for (int32_t i = 0; i < std::min(table.count, kButtonTableSize); ++i) {
    const ButtonEntry& e = table.entries[static_cast<size_t>(i)];
    if (e.deleted || e.number <= table.settings.mask) continue;
    out[n++] = PixelRect{e.x, e.y, e.right - e.x + 1, e.bottom - e.y + 1};
  }
  return {out.data(), n};
}

bool CrossesAreaLine(int32_t areaLine, int32_t y) {
  if (areaLine > 0) return y < areaLine;
  if (areaLine < 0) return y > -int64_t(areaLine);
  return false;
}

const Surface* ButtonSheet(Engine& engine) {
  return HasPicture(engine.buttons.sheet) ? &engine.buttons.sheet : nullptr;
}

void AddCustomChoiceButton(Engine& engine, const CustomChoiceButton& button) {
  ButtonEntry entry;
  entry.number = button.number;
  entry.x = button.x;
  entry.y = button.y;
  entry.width = button.width;
  entry.height = button.height;
  entry.kind = ButtonKind::ChoiceText;
  entry.choiceEntry = button.entry;
  // The result is ignored: with a full table the choice gets no button.
  AddButton(engine.buttons, entry);
}
