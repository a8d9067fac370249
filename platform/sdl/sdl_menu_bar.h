#pragma once
// The menu bar of the SDL window, drawn with Dear ImGui in the Japanese font.
// It keeps a UTF-8 copy of the engine's bar, takes the pointer while the
// player uses it (so that those clicks never reach the game), and collects the
// commands of the items chosen until the backend posts them.
#include <SDL.h>

#include <bitset>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MenuBar;
struct ImGuiContext;

struct SdlMenuEntry {
  std::string label; // UTF-8
  int32_t command = 0;
  bool checked = false;
  bool submenu = false;
  std::vector<SdlMenuEntry> entries;
};

struct SdlMenuBar {
  ImGuiContext* context = nullptr;
  std::string fontFile;        // the Japanese face the bar and the dialogs are drawn in
  int scale = 1;               // the window's scale: the bar, its menus and the dialogs grow with it
  std::vector<SdlMenuEntry> entries;
  bool shown = true;           // the engine's wish (full screen hides it away from the top)
  bool overlay = false;        // full screen: drawn over the picture instead of above it
  int width = 0;               // the width it was last drawn with, in window pixels
  int framesWanted = 0;        // frames still to draw for the bar to follow the pointer
  std::vector<int32_t> chosen; // commands chosen and not posted yet

  // The pointer as the window's events put it, in window points. ImGui reads
  // it from here rather than from the window system's global pointer, which a
  // warped pointer or a window that has just moved leaves stale.
  float pointerX = -FLT_MAX; // -FLT_MAX: outside the window
  float pointerY = -FLT_MAX;
  // Mouse buttons whose press the bar took: their release is the bar's too,
  // and until then every pointer event is the bar's, as a native menu grabs it.
  uint32_t buttons = 0;
  bool menuOpen = false;                    // one of its menus is open (as the last frame left it)
  bool menuClosed = false;                  // a menu closed since the backend last looked
  bool closeMenus = false;                  // Escape was pressed in an open menu: close it at the next frame
  // An item was chosen and the pointer has not moved since: no label is lit
  // under the resting pointer, as a native bar leaves its menu mode.
  bool hoverSuppressed = false;
  std::bitset<SDL_NUM_SCANCODES> keysTaken; // keys whose press the bar took: their release is the bar's
};

// Sets up ImGui for the window and renderer; false when the font or the backends fail.
bool StartMenuBar(SdlMenuBar& bar, SDL_Window* window, SDL_Renderer* renderer);
void StopMenuBar(SdlMenuBar& bar);
// Copies the engine's bar (CP932 labels become UTF-8).
void SetMenuBarEntries(SdlMenuBar& bar, const MenuBar& model);
// Whether the bar is on the screen now: the engine wants it shown, or the
// player is using it (a menu is open or a press on it is held), which keeps
// it on the screen whatever the engine asked meanwhile.
bool MenuBarVisible(const SdlMenuBar& bar);
// The height of the bar as wide as width, in window pixels (0 when there is no
// bar to show). A bar too narrow for its items takes more than one row.
int MenuBarHeight(const SdlMenuBar& bar, int width);
// The same at another scale (to choose the window's scale before it is set).
int MenuBarHeightAtScale(const SdlMenuBar& bar, int width, int scale);
// Draws the bar, its menus and the dialogs at a whole scale (the font built
// at that size, the paddings scaled); outside a frame.
void SetMenuBarScale(SdlMenuBar& bar, int scale);
// Whether window point y lies on the visible bar of a window width points wide.
bool PointerOnMenuBar(const SdlMenuBar& bar, int width, float y);
// Hands an event to the bar; true when the bar takes it and the game must not
// see it. windowWidth is the window's width in points. Every event passes
// through here, taken or not, so that the bar's idea of the pointer, the
// buttons and the keys stays that of the window.
bool MenuBarTakesEvent(SdlMenuBar& bar, const SDL_Event& event, int windowWidth);
// Draws one frame of the bar onto the renderer (before it is presented).
// overlay, when given, draws more ImGui windows in the same frame (a modal
// dialog over the bar and the picture); it is drawn even without a bar.
void DrawMenuBar(SdlMenuBar& bar, const std::function<void()>& overlay = nullptr);
