#pragma once
// The installer's dialogs in a real window: one SDL window whose size and
// title follow the dialog shown, drawn with the ImGui layer of the menu bar.
// Boxes, the progress dialog and the folder browser are ImGui windows over the
// dialog they belong to.
#include <SDL.h>

#include <functional>
#include <vector>

#include "installer/installer_dialogs.h"
#include "platform/sdl/sdl_menu_bar.h"

struct SdlInstallerUi {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SdlMenuBar imgui;               // its ImGui context, font and backends; no bar is drawn
  SDL_Texture* picture = nullptr; // "installer.bmp"
  const InstallerPicture* pictureSource = nullptr;
  std::vector<std::function<void(bool active)>> layers; // drawn bottom to top; only the top one takes input
  bool closeRequested = false;
  bool quitting = false; // sticky: every dialog closes at once
};

bool OpenSdlInstallerUi(SdlInstallerUi& ui);
void CloseSdlInstallerUi(SdlInstallerUi& ui);
InstallerDialogs MakeSdlInstallerDialogs(SdlInstallerUi& ui);
