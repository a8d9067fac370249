// The save/load dialog of the SDL backend: an ImGui modal centred on the
// picture, in the menu bar's ImGui context and Japanese font, with an empty
// list and the OK ("セーブ" or "ロード") and "ｷｬﾝｾﾙ" buttons. Either button,
// Enter, Esc and the close box end it; it saves and loads nothing.
#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <string>

#include "platform/sdl/sdl_platform.h"

namespace {

constexpr const char* kPopupName = "###orvn-save-load-dialog";
// The dialog's client size and its list box, in pixels at 96 per inch.
constexpr float kWidth = 260, kHeight = 210, kListHeight = 150, kButtonWidth = 75, kButtonHeight = 22;

} // namespace

void SdlPlatform::saveLoadDialog(bool saveMode, MessageQueue& queue) {
  if (!modalDialogAvailable("save/load dialog")) return;
  const std::string caption = std::string(saveMode ? "セーブメニュー" : "ロードメニュー") + kPopupName;
  const std::string okButton = saveMode ? "セーブ" : "ロード";

  ModalDialog dialog;
  dialog.draw = [&] {
    float factor = 1, top = 0;
    bool open = true;
    if (!beginDialogPopup(dialog, kPopupName, caption, kWidth, kHeight, &open, factor, top)) return;
    // The list (control 1004) stays empty.
    if (ImGui::BeginListBox("##slots", ImVec2(-1, kListHeight * factor))) ImGui::EndListBox();
    const ImVec2 button(kButtonWidth * factor, kButtonHeight * factor);
    const bool ok = ImGui::Button(okButton.c_str(), button);
    ImGui::SameLine();
    const bool cancel = ImGui::Button("ｷｬﾝｾﾙ", button);
    if (!dialog.outcome && (ok || cancel || !open)) dialog.outcome = DialogOutcome::Cancelled;
    ImGui::EndPopup();
  };
  dialog.handle = [&](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN) {
      const SDL_Keycode key = e.key.keysym.sym;
      if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE) {
        dialog.outcome = DialogOutcome::Cancelled;
        return;
      }
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
  };
  // Whichever way it ends, nothing is saved or loaded; a close request is in the queue.
  runModalDialog(dialog, &queue);
}
