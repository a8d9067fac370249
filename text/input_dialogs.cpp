// The input dialog's run: the dialog opens through the platform, a rejected
// answer is reported in a box and the dialog opens again with the player's
// text kept, until "決定" gives an accepted answer or Esc the default text.
#include "text/input_dialogs.h"

#include <algorithm>

#include "core/engine.h"
#include "core/wait_core.h"
#include "menus/window_procedure.h"
#include "platform/ascii.h"
#include "platform/encoding.h"

namespace {

constexpr const char* kStringCaption = "文字列入力";
constexpr const char* kNumberCaption = "数値入力";
// The longest sleep between two frames of a dialog.
constexpr uint32_t kDialogPassMs = 10;

// The resource's layout, its dialog units at 1.5 pixels each (the unit of a
// 9-point face at 96 pixels per inch), with a 24-pixel title bar and 3-pixel frame.
constexpr int kTitleBarPixels = 24;
constexpr int kFramePixels = 3;
constexpr int Dlu(int units) { return units * 3 / 2; }
constexpr PixelRect kPrompt{Dlu(7), Dlu(7), Dlu(213), Dlu(13)};
constexpr PixelRect kEdit{Dlu(7), Dlu(26), Dlu(153), Dlu(17)};
constexpr PixelRect kButton{Dlu(180), Dlu(25), Dlu(40), Dlu(20)};
constexpr int kMarginPoints = 20;
// Sizes a script gives are held to what a screen can show; the dialog keeps
// room for its title bar and one row, so that it can always be answered.
constexpr int kLargestPixels = 4096;
constexpr int kSmallestDialogWidth = 64;
constexpr int kSmallestDialogHeight = 48;

int PointsToPixels(int32_t points) {
  const int64_t pixels = (int64_t{points} * 96 + 36) / 72;
  return static_cast<int>(std::clamp<int64_t>(pixels, 1, kLargestPixels));
}

} // namespace

bool RunDialogWait(Engine& engine, const WaitHooks& frame) {
  // Menu commands are dropped: the dialog covers the bar. No animation runs under it.
  const WaitStyle style{WaitIntake::Queued, true, false, true, true};
  WaitHooks hooks = frame;
  hooks.rest = [](void*, uint32_t& sleep) {
    sleep = kDialogPassMs;
    return false;
  };
  return RunWait(engine, style, hooks) == WaitEnd::Ended;
}

InputDialogLayout LayoutInputDialog(const InputDialogRequest& request) {
  InputDialogLayout layout;
  layout.width = kButton.x + kButton.width + kPrompt.x + 2 * kFramePixels;
  layout.height = Dlu(53) + kTitleBarPixels + kFramePixels;
  layout.prompt = kPrompt;
  layout.edit = kEdit;
  layout.button = kButton;
  if (!request.resize) return layout;
  layout.width = std::max(PointsToPixels(request.dialogWidth), kSmallestDialogWidth);
  layout.height = std::max(PointsToPixels(request.dialogHeight), kSmallestDialogHeight);
  layout.edit.width = PointsToPixels(request.editWidth);
  layout.edit.height = PointsToPixels(request.editHeight);
  // The button keeps its width (one pixel more) and moves to the right edge,
  // on the edit box's row and as tall as it.
  const int margin = PointsToPixels(kMarginPoints);
  layout.button.x = std::max(layout.width - kButton.width - margin - 1, 0);
  layout.button.y = layout.edit.y;
  layout.button.width = kButton.width + 1;
  layout.button.height = layout.edit.height;
  return layout;
}

std::optional<AnswerProblem> CheckAnswer(const InputDialogRequest& request, std::string_view answer) {
  if (request.maxLength == kNumberMode) {
    for (size_t i = 0; i < answer.size(); ++i)
      if (!IsDigit(answer[i]) && !(i == 0 && answer[i] == '-'))
        return AnswerProblem{kNumberCaption, "数値を入力してください。"};
    return std::nullopt;
  }
  if (answer.empty()) return AnswerProblem{kStringCaption, "文字列を入力してください。"};
  if (request.maxLength < 0 || answer.size() > static_cast<size_t>(request.maxLength))
    return AnswerProblem{kStringCaption, "文字列が長すぎます。"};
  if (request.fullWidthOnly)
    for (size_t i = 0; i < answer.size(); i += 2)
      if (!IsSjisLead(static_cast<unsigned char>(answer[i])))
        return AnswerProblem{kStringCaption, "全て全角文字で入力してください。"};
  return std::nullopt;
}

std::string_view ClipAnswer(std::string_view text) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + (IsSjisLead(static_cast<unsigned char>(text[end])) ? 2 : 1);
    if (next > kAnswerBytes || next > text.size()) break;
    end = next;
  }
  return text.substr(0, end);
}

bool RunInputDialog(Engine& engine) {
  InputDialogRequest& request = engine.inputDialog;
  const bool numberMode = request.maxLength == kNumberMode;
  const std::string caption = Utf8ToCp932(numberMode ? kNumberCaption : kStringCaption);
  const InputDialogLayout layout = LayoutInputDialog(request);
  const std::string defaultText(ClipAnswer(request.defaultText));
  InputDialogView view;
  view.captionCp932 = caption;
  view.promptCp932 = request.prompt;
  view.cancellable = !defaultText.empty();
  view.width = layout.width;
  view.height = layout.height;
  view.prompt = layout.prompt;
  view.edit = layout.edit;
  view.button = layout.button;

  std::string text = defaultText;
  // A frame of the dialog: true once it gave an answer the request accepts.
  // A refused answer opens the dialog again at once, with the text kept.
  return RunDialogWait(engine, [&] {
    while (!WaitInterrupted(engine)) {
      switch (engine.platform.inputDialog(view, text, engine.messages)) {
      case DialogOutcome::Unanswered: return false;
      case DialogOutcome::Cancelled:
        // Without a default text the dialog stays: it can only be left with "決定".
        if (defaultText.empty()) break;
        request.prompt = defaultText;
        return true;
      case DialogOutcome::Confirmed: {
        const std::string answer(ClipAnswer(text));
        if (const std::optional<AnswerProblem> problem = CheckAnswer(request, answer)) {
          engine.platform.messageBox(Utf8ToCp932(problem->captionUtf8), Utf8ToCp932(problem->messageUtf8),
                                     BoxButtons::Ok, BoxIcon::Error);
          break;
        }
        request.prompt = answer;
        return true;
      }
      }
    }
    return false;
  });
}
