// The CD drive dialog of the SDL backend: an ImGui modal centred on the
// picture with the drop-down list of drives, "OK" and the cancel button, in
// the menu bar's Japanese font and scaled with the picture. Enter is "OK";
// Esc and the close box cancel.
#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/sdl/sdl_platform.h"

namespace {

constexpr const char* kPopupName = "###orvn-list-dialog";
constexpr float kDialogWidth = 240, kDialogHeight = 110;
constexpr float kButtonWidth = 72, kButtonHeight = 22;

} // namespace

DialogOutcome SdlPlatform::listDialog(const ListDialogView& view, size_t& selected, MessageQueue& queue) {
  if (!modalDialogAvailable("list dialog")) return DialogOutcome::Cancelled;
  const std::string caption = Cp932ToUtf8(view.captionCp932) + kPopupName;
  std::vector<std::string> items;
  for (size_t i = 0; i < view.itemCount; ++i)
    items.push_back(Cp932ToUtf8(view.itemsCp932[i]));
  const std::string ok = Cp932ToUtf8(view.okCp932), cancel = Cp932ToUtf8(view.cancelCp932);
  size_t choice = selected < items.size() ? selected : 0;

  ModalDialog dialog;
  dialog.draw = [&] {
    float factor = 1, top = 0;
    bool open = true;
    if (!beginDialogPopup(dialog, kPopupName, caption, kDialogWidth, kDialogHeight, &open, factor, top))
      return;
    ImGui::SetCursorPos(ImVec2(12 * factor, top + 12 * factor));
    ImGui::SetNextItemWidth((kDialogWidth - 24) * factor);
    if (!items.empty() && ImGui::BeginCombo("##drives", items[choice].c_str())) {
      for (size_t i = 0; i < items.size(); ++i) {
        ImGui::PushID(int(i));
        if (ImGui::Selectable(items[i].c_str(), i == choice)) choice = i;
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    const ImVec2 buttonSize(kButtonWidth * factor, kButtonHeight * factor);
    ImGui::SetCursorPos(ImVec2((kDialogWidth - 2 * kButtonWidth - 20) * factor, top + 52 * factor));
    const bool okPressed = ImGui::Button(ok.c_str(), buttonSize);
    ImGui::SameLine(0, 8 * factor);
    const bool cancelPressed = ImGui::Button(cancel.c_str(), buttonSize);
    if (!dialog.outcome) {
      if (okPressed)
        dialog.outcome = DialogOutcome::Confirmed;
      else if (cancelPressed || !open)
        dialog.outcome = DialogOutcome::Cancelled;
    }
    ImGui::EndPopup();
  };
  dialog.handle = [&](const SDL_Event& e) {
    // While the list is open, its keys are its own.
    const bool listOpen = ImGui::GetCurrentContext()->OpenPopupStack.Size > 1;
    if (e.type == SDL_KEYDOWN && !listOpen) {
      const SDL_Keycode key = e.key.keysym.sym;
      if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        dialog.outcome = DialogOutcome::Confirmed;
        return;
      }
      if (key == SDLK_ESCAPE) {
        dialog.outcome = DialogOutcome::Cancelled;
        return;
      }
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
  };
  const DialogOutcome outcome = runModalDialog(dialog, &queue);
  if (outcome == DialogOutcome::Confirmed) selected = choice;
  return outcome;
}
