#pragma once
// The menu bar of the SDL window, drawn with Dear ImGui in the Japanese font.
// It keeps a UTF-8 copy of the engine's bar, takes the pointer while the
// player uses it (so that those clicks never reach the game), and collects the
// commands of the items chosen until the backend posts them.
#include <SDL.h>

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
  std::vector<SdlMenuEntry> entries;
  bool shown = true;           // the engine's wish (full screen hides it away from the top)
  bool overlay = false;        // full screen: drawn over the picture instead of above it
  int width = 0;               // the width it was last drawn with, in window pixels
  int framesWanted = 0;        // frames still to draw for the bar to follow the pointer
  std::vector<int32_t> chosen; // commands chosen and not posted yet
};

// Sets up ImGui for the window and renderer; false when the font or the backends fail.
bool StartMenuBar(SdlMenuBar& bar, SDL_Window* window, SDL_Renderer* renderer);
void StopMenuBar(SdlMenuBar& bar);
// Copies the engine's bar (CP932 labels become UTF-8).
void SetMenuBarEntries(SdlMenuBar& bar, const MenuBar& model);
// Whether the bar is on the screen now.
bool MenuBarVisible(const SdlMenuBar& bar);
// The height of the bar as wide as width, in window pixels (0 when there is no
// bar to show). A bar too narrow for its items takes more than one row.
int MenuBarHeight(const SdlMenuBar& bar, int width);
// Hands an event to the bar; true when the bar takes it and the game must not see it.
// pointerY is the event's window y for mouse events (else -1).
bool MenuBarTakesEvent(SdlMenuBar& bar, const SDL_Event& event, int pointerY);
// Draws one frame of the bar onto the renderer (before it is presented).
// overlay, when given, draws more ImGui windows in the same frame (a modal
// dialog over the bar and the picture); it is drawn even without a bar.
void DrawMenuBar(SdlMenuBar& bar, const std::function<void()>& overlay = nullptr);
