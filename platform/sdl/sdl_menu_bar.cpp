// The ImGui menu bar of the SDL backend: the engine's items with their check
// marks, in IPAGothic with the Japanese glyph ranges. A chosen item only
// records its command; the backend posts it to the engine as the native menu
// would, and the engine answers with the changed bar.
#include "platform/sdl/sdl_menu_bar.h"

#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cstdio>

#include "menus/menu_bar.h"
#include "platform/encoding.h"
#include "text/font_match.h"

namespace {

constexpr float kFontPixels = 18.0f;
constexpr int kFramesAfterInput = 3; // ImGui settles a popup's size a frame after it opens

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
    }
    ImGui::PopID();
  }
}

// How many top-level items fit on each row of a bar that wide; a bar too
// narrow for its items wraps onto more rows, so that every item stays reachable.
std::vector<size_t> RowLengths(const SdlMenuBar& bar, int width) {
  std::vector<size_t> rows;
  ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  const ImGuiStyle& style = ImGui::GetStyle();
  const float room = width - style.WindowPadding.x * 2;
  float used = 0;
  for (const SdlMenuEntry& entry : bar.entries) {
    const float w =
        font->CalcTextSizeA(kFontPixels, FLT_MAX, 0, entry.label.c_str()).x + style.ItemSpacing.x * 2;
    if (rows.empty() || (used + w > room && rows.back() > 0)) {
      rows.push_back(0);
      used = 0;
    }
    ++rows.back();
    used += w;
  }
  return rows;
}

float RowHeight() { return kFontPixels + ImGui::GetStyle().FramePadding.y * 2; }

bool IsPointerEvent(const SDL_Event& e) {
  return e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
         e.type == SDL_MOUSEWHEEL;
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
  ImGui::StyleColorsLight();
  ImGui::GetStyle().DisplaySafeAreaPadding = ImVec2(0, 0);
  const std::string file = FindFontFile("", false);
  if (file.empty() ||
      !io.Fonts->AddFontFromFileTTF(file.c_str(), kFontPixels, nullptr, io.Fonts->GetGlyphRangesJapanese()) ||
      !ImGui_ImplSDL2_InitForSDLRenderer(window)) {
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
  // Built now, so that the bar's rows can be measured before its first frame.
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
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

bool MenuBarVisible(const SdlMenuBar& bar) { return bar.context && bar.shown && !bar.entries.empty(); }

int MenuBarHeight(const SdlMenuBar& bar, int width) {
  if (!MenuBarVisible(bar)) return 0;
  ImGui::SetCurrentContext(bar.context);
  return static_cast<int>(RowLengths(bar, width).size() * RowHeight() + 0.5f);
}

bool MenuBarTakesEvent(SdlMenuBar& bar, const SDL_Event& event, int pointerY) {
  if (!MenuBarVisible(bar)) return false;
  ImGui::SetCurrentContext(bar.context);
  ImGui_ImplSDL2_ProcessEvent(&event);
  if (!IsPointerEvent(event)) return ImGui::GetIO().WantCaptureKeyboard;
  bar.framesWanted = kFramesAfterInput;
  // Over the bar, or while one of its menus is open (a click elsewhere closes it).
  const bool overBar = pointerY >= 0 && pointerY < MenuBarHeight(bar, bar.width);
  return overBar || ImGui::GetIO().WantCaptureMouse || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
}

void DrawMenuBar(SdlMenuBar& bar, const std::function<void()>& overlay) {
  if (bar.framesWanted > 0) --bar.framesWanted;
  const bool visible = MenuBarVisible(bar);
  if (!bar.context || (!visible && !overlay)) return;
  ImGui::SetCurrentContext(bar.context);
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // One bar window per row, stacked from the top, as BeginMainMenuBar makes one.
  bar.width = static_cast<int>(ImGui::GetIO().DisplaySize.x);
  const std::vector<size_t> rows = visible ? RowLengths(bar, bar.width) : std::vector<size_t>();
  const ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_MenuBar;
  size_t first = 0;
  for (size_t row = 0; row < rows.size(); ++row) {
    ImGui::PushID(static_cast<int>(row));
    char name[32];
    std::snprintf(name, sizeof name, "##MenuRow%zu", row);
    if (ImGui::BeginViewportSideBar(name, ImGui::GetMainViewport(), ImGuiDir_Up, RowHeight(), flags)) {
      if (ImGui::BeginMenuBar()) {
        DrawEntries(bar, bar.entries.data() + first, rows[row]);
        ImGui::EndMenuBar();
      }
    }
    ImGui::End();
    ImGui::PopID();
    first += rows[row];
  }
  if (overlay) overlay();
  // An open menu keeps the bar drawing, so that it follows the pointer.
  if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) bar.framesWanted = kFramesAfterInput;
  ImGui::Render();
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}
