#pragma once
// What a right click does and how the system menu looks, as the define block
// sets it (`rmenu`, `rlookback`, `roff`, `menusetwindow`, `menuselectcolor`,
// `menuselectvoice`). A full restart restores these defaults.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Right-click modes.
constexpr int32_t kRightClickNothing = 0;
constexpr int32_t kRightClickSystemMenu = 1; // `rmenu`
constexpr int32_t kRightClickSubroutine = 2; // `rgosub`
constexpr int32_t kRightClickLookback = -1;  // `rlookback`
constexpr int32_t kRightClickOff = -2;       // `roff`

// System-menu actions.
constexpr int32_t kActionLookback = 0;
constexpr int32_t kActionWindowErase = 1;
constexpr int32_t kActionLoad = 2;
constexpr int32_t kActionSave = 3;
constexpr int32_t kActionReset = 4;
constexpr int32_t kActionSkip = 5;
constexpr int32_t kActionSaveDialog = 6;
constexpr int32_t kActionLoadDialog = 7;
constexpr int32_t kActionLookback2 = 8;
constexpr int32_t kActionResetDialog = 9;
constexpr int32_t kActionRollback = 10; // step back one page

constexpr size_t kMaxSystemMenuItems = 50;

struct Engine;

struct SystemMenuItem {
  std::string text; // CP932
  int32_t action = 0;
};

struct SystemMenuSettings {
  int32_t rightClickMode = kRightClickNothing;
  std::vector<SystemMenuItem> items; // at most kMaxSystemMenuItems
  int32_t glyphWidth = 26;
  int32_t glyphHeight = 26;
  int32_t pitchX = 26; // glyph size plus spacing
  int32_t pitchY = 28;
  int32_t bold = 0;
  int32_t shadow = 0;
  int32_t dimColour = 0x999999; // multiplies the screen behind the menu
  int32_t highlightColour = 0xFFFFFF;
  int32_t normalColour = 0xAAAAAA;
  int32_t noDataColour = 0x555599; // empty slots of the save/load list
  // Sound files (CP932): opened, cancelled, highlight moved, item chosen,
  // nothing to look back to, yes, no.
  std::array<std::string, 7> voices;
};

// The live state of the system menu. rightClickEnabled is `rmode` (saved with
// the game, 1 after every game reset); the rest lives only while the menu runs.
struct SystemMenuState {
  int32_t rightClickEnabled = 1; // 0: every right click does nothing
  bool active = false;           // the menu is never entered twice at a time
  // The text of the page while the menu covers it, and whether it is back.
  std::vector<uint8_t> savedTextPixels;
  std::vector<uint8_t> savedCoverage;
  bool textLayerRestored = true;
};

// The action an `rmenu` keyword (any case) names, or -1.
int32_t SystemMenuAction(std::string_view keyword);

// SystemMenu's argument for the player's right click (an action number otherwise).
constexpr int32_t kSystemMenuRightClick = -1;
// The right-click action, and the entry of `systemcall`. The wait that a right
// click interrupts records its kind in ControlFlow::interruptedWaitKind first.
void SystemMenu(Engine& engine, int32_t action);
// Plays menu voice number (1 opened, 2 cancelled, 3 highlight moved, 4
// chosen, 5 nothing to look back to, 6 yes, 7 no); an empty name plays nothing.
void PlayMenuVoice(Engine& engine, int number);
// The dimmed screen of the menu with nothing drawn on it yet: dimmed from the
// composed screen the first time in a menu, the same picture again afterwards.
void ShowMenuScreen(Engine& engine);
// How many of the `rmenu` items fit on the screen, one line each.
int SystemMenuItemsShown(const Engine& engine);
// Shows earlier pages of the lookback; 0 when there is none to show, 1 after
// the player left it.
int32_t Lookback(Engine& engine);
