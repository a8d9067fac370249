// The volume dialog of the SDL backend: an ImGui modal centred on the picture
// with three vertical sliders and their labels, in the menu bar's Japanese
// font and scaled with the picture. A slider's top is full volume; every move
// is handed to the engine at once. The close box or Esc closes the dialog.
#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "platform/encoding.h"
#include "platform/sdl/sdl_platform.h"

namespace {

constexpr const char* kPopupName = "###orvn-volume-dialog";
// The dialog's outer size and its sliders, in game pixels at 96 per inch.
constexpr float kDialogWidth = 228, kDialogHeight = 196;
constexpr float kSliderWidth = 24, kSliderHeight = 130, kColumnWidth = 72;

} // namespace

DialogOutcome SdlPlatform::volumeDialog(const VolumeDialogView& view, int32_t (&positions)[3],
                                        VolumeSlidersChanged changed, void* context, MessageQueue& queue) {
  if (!modalDialogAvailable("volume dialog")) return DialogOutcome::Cancelled;
  const std::string caption = Cp932ToUtf8(view.captionCp932) + kPopupName;
  std::string labels[3];
  for (int i = 0; i < 3; ++i)
    labels[i] = Cp932ToUtf8(view.labelsCp932[i]);

  ModalDialog dialog;
  dialog.draw = [&] {
    float factor = 1, top = 0;
    bool open = true;
    if (!beginDialogPopup(dialog, kPopupName, caption, kDialogWidth, kDialogHeight, &open, factor, top))
      return;
    bool moved = false;
    for (int i = 0; i < 3; ++i) {
      const float columnX = (12 + i * kColumnWidth) * factor;
      const float sliderX = columnX + (kColumnWidth - kSliderWidth) * 0.5f * factor;
      ImGui::SetCursorPos(ImVec2(sliderX, top + 12 * factor));
      // The slider shows the volume (100 at the top); the engine keeps the attenuation.
      int volume = 100 - positions[i];
      ImGui::PushID(i);
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
      const bool slid = ImGui::VSliderInt("##volume", ImVec2(kSliderWidth * factor, kSliderHeight * factor),
                                          &volume, 0, 100, "%d");
      ImGui::PopStyleVar();
      if (slid) {
        positions[i] = 100 - volume;
        moved = true;
      }
      ImGui::PopID();
      const float labelWidth = ImGui::CalcTextSize(labels[i].c_str()).x;
      ImGui::SetCursorPos(ImVec2(columnX + (kColumnWidth * factor - labelWidth) * 0.5f,
                                 top + (12 + kSliderHeight + 8) * factor));
      ImGui::TextUnformatted(labels[i].c_str());
    }
    if (moved) changed(context, positions);
    if (!open && !dialog.outcome) dialog.outcome = DialogOutcome::Cancelled;
    ImGui::EndPopup();
  };
  dialog.handle = [&](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) {
      dialog.outcome = DialogOutcome::Cancelled;
      return;
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
  };
  return runModalDialog(dialog, &queue);
}
