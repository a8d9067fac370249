// The message boxes of the SDL backend: an ImGui modal centred on the game
// picture, in the look and the Japanese font of the other dialogs, with its
// caption, an icon, the text and its buttons ("OK", or "はい" and "いいえ").
// Enter and Space press the lit button, Left, Right and Tab light the other,
// Escape answers OK or No. Until the window is shown, SDL's own box stands in.
#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "platform/box_log.h"
#include "platform/encoding.h"
#include "platform/sdl/sdl_platform.h"

namespace {

constexpr const char* kPopupName = "###orvn-message-box";
// Sizes in game pixels at 96 per inch, as a desktop's box lays them out.
constexpr float kFontPixels = 12, kMargin = 12, kIconSize = 32, kGap = 12;
constexpr float kButtonWidth = 75, kButtonHeight = 23, kButtonGap = 8, kMinimumWidth = 180;

// The box as the system draws it before there is a window to draw it in.
BoxAnswer SystemMessageBox(SDL_Window* parent, const std::string& caption, const std::string& text,
                           BoxButtons buttons, BoxIcon icon) {
  const Uint32 flags = icon == BoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                       : icon == BoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                  : SDL_MESSAGEBOX_INFORMATION;
  SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
  SDL_MessageBoxButtonData yesNo[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "はい"},
                                      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "いいえ"}};
  SDL_MessageBoxData data{};
  data.flags = flags;
  data.window = parent;
  data.title = caption.c_str();
  data.message = text.c_str();
  data.numbuttons = buttons == BoxButtons::Ok ? 1 : 2;
  data.buttons = buttons == BoxButtons::Ok ? ok : yesNo;
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Yes;
  if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
  return pressed == 2 ? BoxAnswer::No : BoxAnswer::Yes;
}

// The icon in a square of side size at corner: a round sign (a red cross, a
// blue "i" or "?") or a yellow triangle with "!".
void DrawIcon(BoxIcon icon, ImVec2 corner, float size) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 centre(corner.x + size / 2, corner.y + size / 2);
  const float radius = size / 2;
  const char* mark = icon == BoxIcon::Information ? "i" : icon == BoxIcon::Question ? "?" : "!";
  ImU32 ink = IM_COL32(255, 255, 255, 255);
  switch (icon) {
  case BoxIcon::Error: {
    draw->AddCircleFilled(centre, radius, IM_COL32(208, 48, 48, 255), 32);
    const float arm = radius * 0.42f, thickness = std::max(1.0f, size / 10);
    draw->AddLine(ImVec2(centre.x - arm, centre.y - arm), ImVec2(centre.x + arm, centre.y + arm), ink, thickness);
    draw->AddLine(ImVec2(centre.x - arm, centre.y + arm), ImVec2(centre.x + arm, centre.y - arm), ink, thickness);
    return;
  }
  case BoxIcon::Warning:
    draw->AddTriangleFilled(ImVec2(centre.x, corner.y + size * 0.06f), ImVec2(corner.x + size, corner.y + size * 0.94f),
                            ImVec2(corner.x, corner.y + size * 0.94f), IM_COL32(240, 192, 32, 255));
    ink = IM_COL32(0, 0, 0, 255);
    break;
  case BoxIcon::Information:
  case BoxIcon::Question: draw->AddCircleFilled(centre, radius, IM_COL32(40, 96, 200, 255), 32); break;
  case BoxIcon::None: return;
  }
  ImFont* font = ImGui::GetFont();
  const float markPixels = size * 0.7f;
  const ImVec2 markSize = font->CalcTextSizeA(markPixels, FLT_MAX, 0, mark);
  const float drop = icon == BoxIcon::Warning ? size * 0.12f : 0;
  draw->AddText(font, markPixels, ImVec2(centre.x - markSize.x / 2, centre.y - markSize.y / 2 + drop), ink, mark);
}

} // namespace

BoxAnswer SdlPlatform::messageBox(std::string_view captionCp932, std::string_view textCp932,
                                  BoxButtons buttons, BoxIcon icon) {
  WriteBoxLogLine(options_.boxLog, captionCp932, textCp932);
  const std::string caption = Cp932ToUtf8(captionCp932), text = Cp932ToUtf8(textCp932);
  const bool windowShown = window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN);
  if (!windowShown || !renderer_ || !menuBar_.context) {
    const BoxAnswer answer = SystemMessageBox(windowShown ? window_ : nullptr, caption, text, buttons, icon);
    if (buttons != BoxButtons::Ok && options_.recorder) RecordBoxAnswer(*options_.recorder, answer, now());
    return answer;
  }
  ImGui::SetCurrentContext(menuBar_.context);

  // The layout in game pixels: the text wraps to what the picture leaves room for.
  ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  float factor = 1, centreX = 0, centreY = 0;
  dialogPlacement(factor, centreX, centreY);
  const float iconRoom = icon == BoxIcon::None ? 0 : kIconSize + kGap;
  const float widest = std::max(kMinimumWidth, static_cast<float>(width_) - 2 * kMargin);
  const float wrap = widest - 2 * kMargin - iconRoom;
  const ImVec2 textSize = font->CalcTextSizeA(kFontPixels, FLT_MAX, wrap, text.c_str());
  const int buttonCount = buttons == BoxButtons::Ok ? 1 : 2;
  const float buttonsWidth = buttonCount * kButtonWidth + (buttonCount - 1) * kButtonGap;
  // The title bar is drawn in the font as built, in window points.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float title = (font->FontSize + 2 * style.FramePadding.y) / factor;
  const float captionWidth = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, caption.c_str()).x / factor + 48;
  const float width = std::min(
      widest, std::max({kMinimumWidth, 2 * kMargin + iconRoom + textSize.x, buttonsWidth + 2 * kMargin, captionWidth}));
  const float body = std::max(icon == BoxIcon::None ? 0 : kIconSize, textSize.y);
  const float height = title + kMargin + body + kGap + kButtonHeight + kMargin;
  const char* labels[2] = {buttons == BoxButtons::Ok ? "OK" : "はい", "いいえ"};
  const std::string popupTitle = caption + kPopupName;

  ModalDialog dialog;
  int lit = 0; // the button Enter presses
  BoxAnswer answer = buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Yes;
  auto answerWith = [&](int button) {
    answer = buttons == BoxButtons::Ok ? BoxAnswer::Ok : button == 0 ? BoxAnswer::Yes : BoxAnswer::No;
    dialog.outcome = DialogOutcome::Confirmed;
  };
  dialog.draw = [&] {
    float f = 1, top = 0;
    bool open = true;
    // Only the OK box has a close box: a question must be answered.
    if (!beginDialogPopup(dialog, kPopupName, popupTitle, width, height, buttons == BoxButtons::Ok ? &open : nullptr,
                          f, top))
      return;
    const ImVec2 origin = ImGui::GetWindowPos();
    if (icon != BoxIcon::None)
      DrawIcon(icon, ImVec2(origin.x + kMargin * f, origin.y + top + kMargin * f), kIconSize * f);
    const float textTop = kMargin + std::max(0.0f, (body - textSize.y) / 2);
    ImGui::SetCursorPos(ImVec2((kMargin + iconRoom) * f, top + textTop * f));
    ImGui::PushTextWrapPos((kMargin + iconRoom + wrap) * f);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    const float buttonsTop = top + (kMargin + body + kGap) * f;
    float x = (width - buttonsWidth) / 2;
    for (int i = 0; i < buttonCount; ++i, x += kButtonWidth + kButtonGap) {
      ImGui::SetCursorPos(ImVec2(x * f, buttonsTop));
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, i == lit ? 2.0f : 1.0f);
      ImGui::PushStyleColor(ImGuiCol_Border, ImGui::GetStyleColorVec4(i == lit ? ImGuiCol_NavHighlight : ImGuiCol_Border));
      const bool pressed = ImGui::Button(labels[i], ImVec2(kButtonWidth * f, kButtonHeight * f));
      ImGui::PopStyleColor();
      ImGui::PopStyleVar();
      if (pressed && !dialog.outcome) answerWith(i);
    }
    if (!open && !dialog.outcome) answerWith(0);
    ImGui::EndPopup();
  };
  dialog.handle = [&](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN) {
      switch (e.key.keysym.sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
      case SDLK_SPACE: answerWith(lit); return;
      case SDLK_ESCAPE: answerWith(buttonCount - 1); return;
      case SDLK_LEFT:
      case SDLK_RIGHT:
      case SDLK_TAB: lit = (lit + 1) % buttonCount; return;
      default: break;
      }
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
  };
  // The window's close request waits until the box is answered, as the owner
  // of a modal box takes none meanwhile; it is not lost.
  runModalDialog(dialog, nullptr);
  if (buttons != BoxButtons::Ok && options_.recorder) RecordBoxAnswer(*options_.recorder, answer, now());
  return answer;
}
