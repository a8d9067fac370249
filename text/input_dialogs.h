#pragma once
// The string and number input dialogs: the request the input commands (and the
// debug variable setter) fill in, the dialog's layout, the checks an answer
// must pass, and the dialog's run as a wait for the player.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/wait_core.h"
#include "platform/platform.h"

struct Engine;

// The maximum length that selects number mode.
constexpr int32_t kNumberMode = -1;
// The answer buffer (and the prompt) hold at most this many CP932 bytes.
constexpr size_t kAnswerBytes = 255;

// Kept between dialogs: the next input command sets every field again, the
// debug variable setter only the default text and the maximum length.
struct InputDialogRequest {
  std::string prompt;      // CP932; the accepted answer is stored here too
  std::string defaultText; // CP932; empty: Esc and the close box do nothing
  int32_t maxLength = 0;   // bytes, or kNumberMode
  bool fullWidthOnly = false;
  bool resize = false;     // the four sizes below apply
  int32_t dialogWidth = 0; // the four sizes are in points (1/72 inch)
  int32_t dialogHeight = 0;
  int32_t editWidth = 0;
  int32_t editHeight = 0;
};

// The wait of a modal dialog, frame given as hooks (due: one frame).
bool RunDialogWait(Engine& engine, const WaitHooks& frame);
// The wait of a modal dialog, a wait for the player: frame() shows the
// dialog's next frame and is true once the dialog was answered; between
// frames the window's messages are handled, menu commands dropped (the dialog
// covers the bar). False when the wait was interrupted.
template <class Frame> bool RunDialogWait(Engine& engine, Frame&& frame) {
  const WaitHooks hooks{&frame,
                        [](void* f) -> bool { return (*static_cast<std::remove_reference_t<Frame>*>(f))(); }};
  return RunDialogWait(engine, hooks);
}

struct InputDialogLayout {
  int width = 0; // outer size
  int height = 0;
  PixelRect prompt;
  PixelRect edit;
  PixelRect button;
};
// The dialog's layout in pixels at 96 per inch: the resource's own, or with
// the resize flag the four sizes converted from points.
InputDialogLayout LayoutInputDialog(const InputDialogRequest& request);

// What is wrong with an answer: the box's caption and text (UTF-8).
struct AnswerProblem {
  const char* captionUtf8;
  const char* messageUtf8;
};
// Nothing when the answer passes the checks of the request's mode.
std::optional<AnswerProblem> CheckAnswer(const InputDialogRequest& request, std::string_view answerCp932);
// At most kAnswerBytes bytes of text, never ending inside a two-byte character.
std::string_view ClipAnswer(std::string_view textCp932);

// Shows the dialog of engine.inputDialog until an answer is accepted or
// Esc takes the default text, and stores that answer in its prompt. False
// when the wait was interrupted (the window is gone, a reset is due); the
// prompt is then unchanged.
bool RunInputDialog(Engine& engine);
