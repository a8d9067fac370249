// The input dialog of the SDL backend: an ImGui modal centred on the picture,
// in the menu bar's ImGui context and Japanese font, with the caption, the
// prompt, the edit box and the "決定" button where the engine laid them out,
// scaled with the picture. The modal dialogs' event loop keeps the window repainting;
// typed text (the IME's too) arrives as SDL text input and leaves as CP932.
// The engine's queue only gets the window's close request.
#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/encoding.h"
#include "platform/sdl/sdl_platform.h"

namespace {

constexpr const char* kPopupName = "###orvn-input-dialog";
// Enough UTF-8 for the 255 CP932 bytes the engine reads, each up to three bytes.
constexpr size_t kEditBytes = 1024;

// Copies UTF-8 into the edit buffer without cutting a character.
void FillEditBuffer(char (&buffer)[kEditBytes], const std::string& utf8) {
  size_t n = std::min(utf8.size(), kEditBytes - 1);
  while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
    --n;
  std::memcpy(buffer, utf8.data(), n);
  buffer[n] = '\0';
}

ImVec2 Scaled(int x, int y, float factor) { return ImVec2(x * factor, y * factor); }

} // namespace

DialogOutcome SdlPlatform::inputDialog(const InputDialogView& view, std::string& textCp932,
                                       MessageQueue& queue) {
  if (!modalDialogAvailable("input dialog")) return DialogOutcome::Unanswered;
  char buffer[kEditBytes];
  FillEditBuffer(buffer, Cp932ToUtf8(textCp932));
  const std::string caption = Cp932ToUtf8(view.captionCp932) + kPopupName;
  const std::string prompt = Cp932ToUtf8(view.promptCp932);
  const std::string button = "決定";

  ModalDialog dialog;
  std::optional<DialogOutcome>& outcome = dialog.outcome;
  std::string composing; // UTF-8 the IME shows before it commits it
  auto drawDialog = [&] {
    float factor = 1, top = 0;
    bool open = true;
    if (!beginDialogPopup(dialog, kPopupName, caption, float(view.width), float(view.height),
                          view.cancellable ? &open : nullptr, factor, top))
      return;
    const float fontPixels = ImGui::GetFontSize();
    auto at = [&](const PixelRect& r) { ImGui::SetCursorPos(ImVec2(r.x * factor, top + r.y * factor)); };

    at(view.prompt);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + view.prompt.width * factor);
    ImGui::TextUnformatted(prompt.c_str());
    ImGui::PopTextWrapPos();

    at(view.edit);
    ImGui::SetNextItemWidth(view.edit.width * factor);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(3 * factor, std::max(0.0f, (view.edit.height * factor - fontPixels) / 2)));
    if (dialog.firstFrame) ImGui::SetKeyboardFocusHere();
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ImGui::InputText("##edit", buffer, sizeof buffer);
    ImGui::PopStyleVar(2);
    // The IME puts its candidates below the edit box.
    const ImVec2 editMin = ImGui::GetItemRectMin(), editMax = ImGui::GetItemRectMax();
    SDL_Rect imeArea{int(editMin.x), int(editMin.y), int(editMax.x - editMin.x), int(editMax.y - editMin.y)};
    SDL_SetTextInputRect(&imeArea);
    if (!composing.empty()) {
      // Text still being composed, underlined after the edit box's text.
      const ImVec2 padding(3 * factor, std::max(0.0f, (view.edit.height * factor - fontPixels) / 2));
      const ImVec2 from(editMin.x + padding.x + ImGui::CalcTextSize(buffer).x, editMin.y + padding.y);
      const ImVec2 size = ImGui::CalcTextSize(composing.c_str());
      const ImVec2 to(from.x + size.x, from.y + size.y);
      ImDrawList* draw = ImGui::GetWindowDrawList();
      draw->PushClipRect(editMin, editMax, true);
      draw->AddRectFilled(from, to, ImGui::GetColorU32(ImGuiCol_FrameBg));
      draw->AddText(from, ImGui::GetColorU32(ImGuiCol_Text), composing.c_str());
      draw->AddLine(ImVec2(from.x, to.y), to, ImGui::GetColorU32(ImGuiCol_Text));
      draw->PopClipRect();
    }

    at(view.button);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    const bool pressed = ImGui::Button(button.c_str(), Scaled(view.button.width, view.button.height, factor));
    ImGui::PopStyleVar();
    if (outcome) {
      // The last frame shown keeps the dialog as it was answered.
    } else if (pressed) {
      outcome = DialogOutcome::Confirmed;
    } else if (view.cancellable && !open) {
      outcome = DialogOutcome::Cancelled;
    }
    ImGui::EndPopup();
  };

  auto handle = [&](const SDL_Event& e) {
    if (e.type == SDL_TEXTEDITING) {
      composing = e.edit.text;
      return;
    }
    if (e.type == SDL_TEXTINPUT) composing.clear();
    // While the IME composes, its keys are its own.
    if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && !composing.empty()) return;
    if (e.type == SDL_KEYDOWN) {
      // The default button and the cancel key.
      const SDL_Keycode key = e.key.keysym.sym;
      if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        outcome = DialogOutcome::Confirmed;
        return;
      }
      if (key == SDLK_ESCAPE) {
        if (view.cancellable) outcome = DialogOutcome::Cancelled;
        return;
      }
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
  };

  dialog.draw = drawDialog;
  dialog.handle = handle;
  const DialogOutcome answered = runModalDialog(dialog, queue);
  textCp932 = Utf8ToCp932(buffer);
  // A replay answers the dialog with what was confirmed (a cancel it cannot express).
  if (answered == DialogOutcome::Confirmed && options_.recorder)
    RecordDialogText(*options_.recorder, Cp932ToUtf8(textCp932), now());
  return answered;
}
