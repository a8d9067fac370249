// The event loop every ImGui modal dialog of the SDL backend runs: it waits
// for SDL events a frame at a time, turns the window's close request into the
// engine's Close message (the dialog then ends unanswered), hands the other
// events to the dialog and redraws the window with the dialog over it.
#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>

#include "platform/sdl/sdl_platform.h"
#include "platform/termination_signals.h"

namespace {
constexpr uint32_t kFrameMs = 16;          // the caret blinks and the window repaints while it waits
constexpr float kDialogFontPixels = 12.0f; // a 9-point face at 96 pixels per inch
constexpr ImGuiWindowFlags kDialogFlags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
} // namespace

bool SdlPlatform::modalDialogAvailable(const char* what) {
  if (window_ && renderer_ && menuBar_.context) {
    ImGui::SetCurrentContext(menuBar_.context);
    return true;
  }
  if (!dialogFailureReported_)
    std::fprintf(stderr, "orvn: the %s cannot be shown (no Japanese font for ImGui)\n", what);
  dialogFailureReported_ = true;
  return false;
}

void SdlPlatform::dialogPlacement(float& factor, float& centreX, float& centreY) const {
  int outW = 0, outH = 0, winW = 0, winH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  SDL_GetWindowSize(window_, &winW, &winH);
  const float toPoints = outW > 0 ? float(winW) / outW : 1.0f;
  const SDL_Rect area = pictureArea();
  factor = std::max(area.w * toPoints / std::max(width_, 1), 0.25f);
  centreX = (area.x + area.w * 0.5f) * toPoints;
  centreY = (area.y + area.h * 0.5f) * toPoints;
}

bool SdlPlatform::beginDialogPopup(ModalDialog& dialog, const char* popupName, const std::string& caption,
                                   float width, float height, bool* open, float& factor, float& top) {
  float centreX = 0, centreY = 0;
  dialogPlacement(factor, centreX, centreY);
  if (dialog.firstFrame) ImGui::OpenPopup(popupName);
  ImGui::SetNextWindowPos(ImVec2(centreX, centreY), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(width * factor, height * factor), ImGuiCond_Always);
  if (!ImGui::BeginPopupModal(caption.c_str(), open, kDialogFlags)) return false;
  if (dialog.closing) {
    // ImGui forgets the popup, so that the bar takes the pointer again.
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return false;
  }
  // The client area starts below the title bar, drawn in the unscaled font.
  top = ImGui::GetCurrentWindow()->TitleBarHeight();
  ImGui::SetWindowFontScale(kDialogFontPixels * factor / ImGui::GetFont()->FontSize);
  return true;
}

DialogOutcome SdlPlatform::runModalDialog(ModalDialog& dialog, MessageQueue& queue) {
  auto handle = [&](const SDL_Event& e) {
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
      // The engine asks whether to end; the dialog comes back if the player stays.
      queue.post(Message{MsgId::Close});
      dialog.outcome = DialogOutcome::Unanswered;
      return;
    }
    dialog.handle(e);
  };
  while (!dialog.outcome) {
    // The system asked the program to end: the engine takes the signal as it
    // handles its messages and does not open the dialog again.
    if (TerminationSignalPending()) {
      dialog.outcome = DialogOutcome::Unanswered;
      break;
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, kFrameMs)) {
      handle(e);
      while (!dialog.outcome && SDL_PollEvent(&e))
        handle(e);
    }
    redraw(dialog.draw);
    dialog.firstFrame = false;
  }
  // The window goes on showing the dialog as it was answered; the frame that
  // closes it is never shown. The picture without it is drawn at the engine's
  // next turn, unless a box about the answer comes first: that one shows over the dialog.
  redraw(dialog.draw);
  dialog.closing = true;
  DrawMenuBar(menuBar_, dialog.draw);
  dialogOnScreen_ = true;
  dirty_ = true;
  menuBar_.framesWanted = 3;
  return *dialog.outcome;
}
