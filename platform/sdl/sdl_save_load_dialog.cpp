// The save/load dialog of the SDL backend: an ImGui modal centred on the
// picture, in the menu bar's ImGui context and Japanese font, with an empty
// list and the OK ("セーブ" or "ロード") and "ｷｬﾝｾﾙ" buttons. Either button,
// Enter, Esc and the close box end it; it saves and loads nothing.
#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/sdl/sdl_platform.h"

namespace {

constexpr const char* kPopupName = "###orvn-save-load-dialog";
constexpr float kDialogFontPixels = 12.0f; // a 9-point face at 96 pixels per inch
// The dialog's client size and its list box, in pixels at 96 per inch.
constexpr float kWidth = 260, kHeight = 210, kListHeight = 150, kButtonWidth = 75, kButtonHeight = 22;

constexpr ImGuiWindowFlags kDialogFlags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

} // namespace

void SdlPlatform::saveLoadDialog(bool saveMode, MessageQueue& queue) {
  if (!window_ || !renderer_ || !menuBar_.context) {
    if (!dialogFailureReported_)
      std::fprintf(stderr, "orvn: the save/load dialog cannot be shown (no Japanese font for ImGui)\n");
    dialogFailureReported_ = true;
    return;
  }
  ImGui::SetCurrentContext(menuBar_.context);
  const std::string caption = std::string(saveMode ? "セーブメニュー" : "ロードメニュー") + kPopupName;
  const std::string okButton = saveMode ? "セーブ" : "ロード";

  bool answered = false;
  bool firstFrame = true;
  bool closing = false;
  auto drawDialog = [&] {
    int outW = 0, outH = 0, winW = 0, winH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_GetWindowSize(window_, &winW, &winH);
    const float toPoints = outW > 0 ? float(winW) / outW : 1.0f;
    const SDL_Rect area = pictureArea();
    const float factor = std::max(area.w * toPoints / std::max(width_, 1), 0.25f);
    const ImVec2 centre((area.x + area.w * 0.5f) * toPoints, (area.y + area.h * 0.5f) * toPoints);
    if (firstFrame) ImGui::OpenPopup(kPopupName);
    ImGui::SetNextWindowPos(centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(kWidth * factor, kHeight * factor), ImGuiCond_Always);
    bool open = true;
    if (!ImGui::BeginPopupModal(caption.c_str(), &open, kDialogFlags)) return;
    if (closing) {
      ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
      return;
    }
    ImGui::SetWindowFontScale(kDialogFontPixels * factor / ImGui::GetFont()->FontSize);
    // The list (control 1004) stays empty.
    if (ImGui::BeginListBox("##slots", ImVec2(-1, kListHeight * factor))) ImGui::EndListBox();
    const ImVec2 button(kButtonWidth * factor, kButtonHeight * factor);
    const bool ok = ImGui::Button(okButton.c_str(), button);
    ImGui::SameLine();
    const bool cancel = ImGui::Button("ｷｬﾝｾﾙ", button);
    if (ok || cancel || !open) answered = true;
    ImGui::EndPopup();
    firstFrame = false;
  };
  auto handle = [&](const SDL_Event& e) {
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
      queue.post(Message{MsgId::Close});
      answered = true;
      return;
    }
    if (e.type == SDL_KEYDOWN) {
      const SDL_Keycode key = e.key.keysym.sym;
      if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE) {
        answered = true;
        return;
      }
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
  };
  runModal(
      drawDialog, handle, [&] { return answered; }, closing);
}
