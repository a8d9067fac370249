// The ImGui menu bar of the SDL backend: the engine's items with their check
// marks, in IPAGothic with the Japanese glyph ranges. A chosen item only
// records its command; the backend posts it to the engine as the native menu
// would, and the engine answers with the changed bar.
//
// ImGui sees the pointer and the buttons as the window's events give them,
// one frame per button event, so that a press and its release that arrive
// together still make a click where each happened, and the bar knows at once
// that a menu opened (the events after it are then the menu's).
#include "platform/sdl/sdl_menu_bar.h"

#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "platform/menu_bar_model.h"
#include "platform/encoding.h"
#include "platform/font_match.h"

namespace {

// The size of a desktop's menu font, and little room around the labels: the
// built-in bar, with auto mode, fits one row of a 640-pixel window.
constexpr float kFontPixels = 12.0f;
constexpr float kLabelSpacing = 4.0f; // on each side of a top-level label
constexpr float kRowPadding = 3.0f;   // above and below the labels
constexpr int kFramesAfterInput = 3;  // ImGui settles a popup's size a frame after it opens

SdlMenuEntry Convert(const MenuItem& item) {
  SdlMenuEntry entry;
  entry.label = Cp932ToUtf8(item.text);
  entry.command = item.command;
  entry.checked = item.checked;
  entry.submenu = item.kind != MenuItemKind::Command;
  entry.entries.reserve(item.items.size());
  for (const MenuItem& inner : item.items)
    entry.entries.push_back(Convert(inner));
  return entry;
}

// Draws the items of one menu; a chosen command is recorded.
void DrawEntries(SdlMenuBar& bar, const SdlMenuEntry* entries, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const SdlMenuEntry& entry = entries[i];
    ImGui::PushID(static_cast<int>(i));
    if (entry.submenu) {
      if (ImGui::BeginMenu(entry.label.c_str())) {
        DrawEntries(bar, entry.entries.data(), entry.entries.size());
        ImGui::EndMenu();
      }
    } else if (ImGui::MenuItem(entry.label.c_str(), nullptr, entry.checked)) {
      bar.chosen.push_back(entry.command);
      bar.hoverSuppressed = true;
    }
    ImGui::PopID();
  }
}

// The room for labels in a row as wide as width, at the bar's scale: ImGui
// starts a menu bar's items after the window padding (the label spacing).
float RowRoom(int width, int scale) { return width - 2 * kLabelSpacing * scale; }

// One past the last top-level item of the row that starts at first: a bar too
// narrow for its items wraps onto more rows, so that every item stays reachable.
size_t RowEnd(const SdlMenuBar& bar, size_t first, float room, int scale) {
  ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  const float spacing = kLabelSpacing * 2 * scale;
  float used = 0;
  size_t end = first;
  for (; end < bar.entries.size(); ++end) {
    used += font->CalcTextSizeA(kFontPixels * scale, FLT_MAX, 0, bar.entries[end].label.c_str()).x + spacing;
    if (used > room && end > first) break;
  }
  return end;
}

size_t RowCount(const SdlMenuBar& bar, int width, int scale) {
  const float room = RowRoom(width, scale);
  size_t rows = 0;
  for (size_t first = 0; first < bar.entries.size(); first = RowEnd(bar, first, room, scale))
    ++rows;
  return rows;
}

float RowHeight(int scale) { return (kFontPixels + 2 * kRowPadding) * scale; }

// The style of the bar and the dialogs at scale 1.
void SetBaseStyle(ImGuiStyle& style) {
  style = ImGuiStyle();
  ImGui::StyleColorsLight(&style);
  style.DisplaySafeAreaPadding = ImVec2(0, 0);
  style.WindowPadding.x = kLabelSpacing;
  style.ItemSpacing.x = kLabelSpacing;
  style.FramePadding.y = kRowPadding;
}

// Builds the font at the bar's scale (sharp, not a magnified bitmap); false when it cannot be loaded.
bool BuildFont(SdlMenuBar& bar) {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  if (!io.Fonts->AddFontFromFileTTF(bar.fontFile.c_str(), kFontPixels * bar.scale, nullptr,
                                    io.Fonts->GetGlyphRangesJapanese()))
    return false;
  // Built now, so that the bar's rows can be measured before its first frame.
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  return pixels != nullptr;
}

int MouseBit(uint8_t button) {
  switch (button) {
  case SDL_BUTTON_LEFT: return 1;
  case SDL_BUTTON_RIGHT: return 2;
  case SDL_BUTTON_MIDDLE: return 4;
  default: return 0;
  }
}

// Builds one frame of the bar; drawn onto the renderer when draw is set, else
// only run, for the state a button event leaves. An overlay (a modal dialog
// with its own event loop) is drawn over it and takes the pointer from ImGui's
// own SDL handling; without one, the bar's share of the events drives ImGui.
void RunFrame(SdlMenuBar& bar, bool draw, const std::function<void()>& overlay = nullptr) {
  ImGui::SetCurrentContext(bar.context);
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // The pointer as the window's events put it, for a dialog too: while a drag
  // holds the pointer, the window system's pointer less the window's position
  // lags behind (a dragged slider's value stayed where the drag began).
  io.MousePos = ImVec2(bar.pointerX, bar.pointerY);
  if (!overlay) {
    if (bar.hoverSuppressed) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = bar.buttons & 1;
    io.MouseDown[1] = bar.buttons & 2;
    io.MouseDown[2] = bar.buttons & 4;
  }
  // Two frames within one tick of the counter still have a time between them.
  io.DeltaTime = std::max(io.DeltaTime, 1e-4f);
  ImGui::NewFrame();
  if (bar.closeMenus) {
    // Every level at once: ImGui opens a submenu again while the pointer rests
    // on its item, so closing one level could leave Escape doing nothing.
    ImGui::ClosePopupToLevel(0, true);
    bar.closeMenus = false;
  }
  // One bar window per row, stacked from the top, as BeginMainMenuBar makes one.
  bar.width = static_cast<int>(io.DisplaySize.x);
  const float room = RowRoom(bar.width, bar.scale);
  const ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_MenuBar;
  int row = 0;
  const size_t shown = MenuBarVisible(bar) ? bar.entries.size() : 0;
  for (size_t first = 0, end = 0; first < shown; first = end, ++row) {
    end = RowEnd(bar, first, room, bar.scale);
    ImGui::PushID(row);
    char name[32];
    std::snprintf(name, sizeof name, "##MenuRow%d", row);
    if (ImGui::BeginViewportSideBar(name, ImGui::GetMainViewport(), ImGuiDir_Up, RowHeight(bar.scale), flags)) {
      if (ImGui::BeginMenuBar()) {
        DrawEntries(bar, bar.entries.data() + first, end - first);
        ImGui::EndMenuBar();
      }
    }
    ImGui::End();
    ImGui::PopID();
  }
  if (overlay) overlay();
  const bool open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) && !overlay;
  if (bar.menuOpen && !open) bar.menuClosed = true;
  bar.menuOpen = open;
  if (!draw) {
    ImGui::EndFrame();
    return;
  }
  ImGui::Render();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

bool TakesPointer(const SdlMenuBar& bar, int windowWidth) {
  return MenuBarVisible(bar) &&
         (bar.buttons || bar.menuOpen || PointerOnMenuBar(bar, windowWidth, bar.pointerY));
}

} // namespace

bool StartMenuBar(SdlMenuBar& bar, SDL_Window* window, SDL_Renderer* renderer) {
  if (bar.context) return true;
  IMGUI_CHECKVERSION();
  bar.context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr; // nothing is written into the game folder
  io.LogFilename = nullptr;
  // The engine owns the mouse pointer's shape.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  SetBaseStyle(ImGui::GetStyle());
  ImGui::GetStyle().ScaleAllSizes(static_cast<float>(bar.scale));
  // FreeType's hinting keeps the small kanji sharp.
  io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  io.Fonts->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
  bar.fontFile = FindFontFile("", false);
  if (bar.fontFile.empty() || !BuildFont(bar) || !ImGui_ImplSDL2_InitForSDLRenderer(window)) {
    ImGui::DestroyContext(bar.context);
    bar.context = nullptr;
    return false;
  }
  if (!ImGui_ImplSDLRenderer_Init(renderer)) {
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(bar.context);
    bar.context = nullptr;
    return false;
  }
  bar.framesWanted = kFramesAfterInput;
  return true;
}

void StopMenuBar(SdlMenuBar& bar) {
  if (!bar.context) return;
  ImGui::SetCurrentContext(bar.context);
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(bar.context);
  bar.context = nullptr;
}

void SetMenuBarEntries(SdlMenuBar& bar, const MenuBar& model) {
  bar.entries.clear();
  bar.entries.reserve(model.items.size());
  for (const MenuItem& item : model.items)
    bar.entries.push_back(Convert(item));
  bar.framesWanted = kFramesAfterInput;
}

bool MenuBarVisible(const SdlMenuBar& bar) {
  return bar.context && !bar.entries.empty() && (bar.shown || bar.menuOpen || bar.buttons);
}

int MenuBarHeight(const SdlMenuBar& bar, int width) { return MenuBarHeightAtScale(bar, width, bar.scale); }

int MenuBarHeightAtScale(const SdlMenuBar& bar, int width, int scale) {
  if (!MenuBarVisible(bar)) return 0;
  ImGui::SetCurrentContext(bar.context);
  return static_cast<int>(RowCount(bar, width, scale) * RowHeight(scale) + 0.5f);
}

void SetMenuBarScale(SdlMenuBar& bar, int scale) {
  scale = std::max(scale, 1);
  if (scale == bar.scale) return;
  const int before = bar.scale;
  bar.scale = scale;
  if (!bar.context) return;
  ImGui::SetCurrentContext(bar.context);
  ImGui_ImplSDLRenderer_DestroyFontsTexture();
  if (!BuildFont(bar)) {
    bar.scale = before;
    BuildFont(bar);
  }
  SetBaseStyle(ImGui::GetStyle());
  ImGui::GetStyle().ScaleAllSizes(static_cast<float>(bar.scale));
  ImGui_ImplSDLRenderer_CreateFontsTexture();
  bar.framesWanted = kFramesAfterInput;
}

bool PointerOnMenuBar(const SdlMenuBar& bar, int width, float y) {
  return y >= 0 && y < MenuBarHeight(bar, width);
}

bool MenuBarTakesEvent(SdlMenuBar& bar, const SDL_Event& event, int windowWidth) {
  if (!bar.context) return false;
  ImGui::SetCurrentContext(bar.context);
  switch (event.type) {
  case SDL_MOUSEMOTION:
    bar.pointerX = static_cast<float>(event.motion.x);
    bar.pointerY = static_cast<float>(event.motion.y);
    bar.hoverSuppressed = false;
    if (!TakesPointer(bar, windowWidth)) return false;
    bar.framesWanted = kFramesAfterInput;
    return true;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: {
    bar.pointerX = static_cast<float>(event.button.x);
    bar.pointerY = static_cast<float>(event.button.y);
    if (event.type == SDL_MOUSEBUTTONDOWN) bar.hoverSuppressed = false;
    const int bit = MouseBit(event.button.button);
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // A release belongs to whoever took its press.
    if (down ? !TakesPointer(bar, windowWidth) : !(bar.buttons & bit)) return false;
    if (down)
      bar.buttons |= bit;
    else
      bar.buttons &= ~bit;
    if (bit) RunFrame(bar, false);
    bar.framesWanted = kFramesAfterInput;
    return true;
  }
  case SDL_MOUSEWHEEL:
    if (!TakesPointer(bar, windowWidth)) return false;
    ImGui_ImplSDL2_ProcessEvent(&event);
    bar.framesWanted = kFramesAfterInput;
    return true;
  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    // ImGui sees every key, so that none stays down in it.
    ImGui_ImplSDL2_ProcessEvent(&event);
    const SDL_Scancode key = event.key.keysym.scancode;
    if (key < 0 || key >= SDL_NUM_SCANCODES) return false;
    if (event.type == SDL_KEYUP) {
      const bool taken = bar.keysTaken[key];
      bar.keysTaken[key] = false;
      return taken;
    }
    // The repeats of a key the bar took are the bar's, even once its menu has closed.
    if (bar.keysTaken[key]) return true;
    // An open menu has the keyboard, as a native menu does; Escape closes it.
    if (!MenuBarVisible(bar) || !(bar.menuOpen || bar.buttons || ImGui::GetIO().WantCaptureKeyboard))
      return false;
    if (key == SDL_SCANCODE_ESCAPE && bar.menuOpen) bar.closeMenus = true;
    bar.keysTaken[key] = true;
    bar.framesWanted = kFramesAfterInput;
    return true;
  }
  case SDL_TEXTINPUT:
    if (!MenuBarVisible(bar) || !(bar.menuOpen || ImGui::GetIO().WantTextInput)) return false;
    ImGui_ImplSDL2_ProcessEvent(&event);
    return true;
  case SDL_WINDOWEVENT:
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.window.event == SDL_WINDOWEVENT_LEAVE && !bar.buttons) bar.pointerX = bar.pointerY = -FLT_MAX;
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      // A box or another program took the input: no press or key of the bar's is still held.
      bar.buttons = 0;
      bar.keysTaken.reset();
    }
    return false;
  default: return false;
  }
}

void DrawMenuBar(SdlMenuBar& bar, const std::function<void()>& overlay) {
  if (bar.framesWanted > 0) --bar.framesWanted;
  const bool visible = MenuBarVisible(bar);
  if (!bar.context || (!visible && !overlay)) return;
  RunFrame(bar, true, overlay);
}
