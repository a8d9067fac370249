// YesNoPrompt: the confirmation the system menu asks before loading, saving
// and resetting. The message sits above the middle of the dimmed screen,
// "はい" and "いいえ" below it; the answer under the pointer is highlighted,
// a left click takes it, a right click cancels.
#include <algorithm>
#include <string>
#include <utility>

#include "core/engine.h"
#include "core/wait_core.h"
#include "menus/system_menu.h"
#include "menus/window_procedure.h"
#include "menus/yes_no_prompt.h"
#include "platform/encoding.h"
#include "text/choices.h"
#include "text/text_window.h"

namespace {

struct Answer {
  std::string text; // CP932
  int32_t x = 0;
  int value = 0;
};

void DrawAt(Engine& engine, std::string_view text, int64_t x, int64_t y, uint32_t colour) {
  int32_t column = -int32_t(std::clamp<int64_t>(x, 1, INT32_MAX));
  int32_t row = -int32_t(std::clamp<int64_t>(y, 1, INT32_MAX));
  DrawChoiceItem(engine, text, column, row, colour, ChoiceMode::Menu);
}

} // namespace

int YesNoPrompt(Engine& engine, std::string_view messageCp932) {
  engine.modes.skipMode = false;
  TextWindow& w = engine.textWindow;
  w.shown = 1;
  w.inComposition = 1;

  const SystemMenuSettings& m = engine.systemMenuSettings;
  const int64_t width = engine.window.screenWidth, height = engine.window.screenHeight;
  const int64_t pitchX = m.pitchX, pitchY = m.pitchY;
  const int64_t messageX = std::max<int64_t>(width / 2 - int64_t(messageCp932.size()) * pitchX / 4, 1);
  DrawAt(engine, messageCp932, messageX, height / 2 - pitchY, TextColour(w));
  PlayMenuVoice(engine, 1);

  const int64_t answerY = height / 2 + pitchY;
  const Answer answers[2] = {{Utf8ToCp932("いいえ"), int32_t(width / 2 + 2 * pitchX), 0},
                             {Utf8ToCp932("はい　"), int32_t(width / 2 - 4 * pitchX), 1}};
  const uint32_t normal = uint32_t(m.normalColour), highlight = uint32_t(m.highlightColour);
  for (const Answer& a : answers)
    DrawAt(engine, a.text, a.x, answerY, normal);

  auto answerAt = [&](int64_t x, int64_t y) {
    if (y < answerY || y >= answerY + pitchY) return -1;
    for (int i = 0; i < 2; ++i)
      if (x >= answers[i].x && x < answers[i].x + 3 * pitchX) return i;
    return -1;
  };

  // What lies under the pointer is highlighted at once.
  BeginPointerWait(engine);
  InputState& input = engine.input;

  int highlighted = -1;
  int answer = -1;
  MsgId taken = MsgId::None; // the message of the pass
  RunWait(
      engine, WaitStyle{WaitIntake::Yielding, true, false}, kNeverDue,
      [&](const Message* message) {
        if (message) {
          taken = message->id;
          if (taken != MsgId::MouseMove) return false;
          const int hit = answerAt(input.pointerX, input.pointerY);
          if (hit != highlighted) {
            if (hit >= 0) PlayMenuVoice(engine, 3);
            if (highlighted >= 0)
              DrawAt(engine, answers[highlighted].text, answers[highlighted].x, answerY, normal);
            if (hit >= 0) DrawAt(engine, answers[hit].text, answers[hit].x, answerY, highlight);
            highlighted = hit;
          }
          return false;
        }
        const MsgId last = std::exchange(taken, MsgId::None);
        // A release that only stopped auto mode still counts here: the prompt waits for this answer.
        if (input.leftClick || last == MsgId::LButtonUp) {
          input.leftClick = false;
          if (highlighted >= 0) {
            const Answer& a = answers[highlighted];
            PlayMenuVoice(engine, a.value == 1 ? 6 : 7);
            DrawAt(engine, a.text, a.x, answerY, normal);
            answer = a.value;
            return true;
          }
        }
        if (input.rightClick || last == MsgId::RButtonUp) {
          input.rightClick = false;
          if (!m.voices[1].empty()) {
            if (highlighted >= 0)
              DrawAt(engine, answers[highlighted].text, answers[highlighted].x, answerY, normal);
            PlayMenuVoice(engine, 2);
          }
          return true;
        }
        return false;
      },
      kRestUnlimited);
  return answer;
}
