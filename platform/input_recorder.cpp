// Turns the window's input messages into the lines of a headless input file.
#include "platform/input_recorder.h"

#include <cstdio>

namespace {

constexpr uint32_t kMoveInterval = 40; // ms between two recorded pointer moves

void WriteEvent(InputRecorder& r, uint32_t nowMs, const std::string& event) {
  if (r.atWait) {
    r.lines += "wait " + event + "\n";
    r.atWait = false;
  } else {
    r.lines += "+" + std::to_string(nowMs - r.lastMs) + " " + event + "\n";
  }
  r.lastMs = nowMs;
}

std::string At(const char* event, int x, int y) {
  return std::string(event) + " " + std::to_string(x) + " " + std::to_string(y);
}

void FlushMove(InputRecorder& r) {
  if (!r.movePending) return;
  r.movePending = false;
  r.lastMoveWrittenMs = r.moveMs;
  WriteEvent(r, r.moveMs, At("move", r.moveX, r.moveY));
}

// The input file's name of a key, or "" for a key it cannot name.
std::string KeyName(int32_t code) {
  switch (code) {
  case kKeySpace: return "space";
  case kKeyEnter: return "enter";
  case kKeyEscape: return "escape";
  case kKeyTab: return "tab";
  case kKeyBackspace: return "backspace";
  case kKeyUp: return "up";
  case kKeyDown: return "down";
  case kKeyLeft: return "left";
  case kKeyRight: return "right";
  case kKeyPageUp: return "pageup";
  case kKeyPageDown: return "pagedown";
  default: break;
  }
  if (code >= 'A' && code <= 'Z') return std::string(1, char(code - 'A' + 'a'));
  if (code > ' ' && code < 0x7F && code != '#' && code != '"') return std::string(1, char(code));
  return "";
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

} // namespace

void StartRecording(InputRecorder& recorder, uint32_t startMs) {
  recorder = InputRecorder{};
  recorder.lastMs = startMs;
}

void RecordInputMessage(InputRecorder& r, const Message& m, uint32_t nowMs) {
  if (m.id == MsgId::MouseMove) {
    // Outside a wait the pointer's way does not matter, only where it is when the next wait
    // begins: the move waits for that wait (on the replay's clock a timed move could land in
    // the wait before it).
    const bool due = r.waitDepth > 0 && nowMs - r.lastMoveWrittenMs >= kMoveInterval;
    r.movePending = true;
    r.moveX = m.x, r.moveY = m.y, r.moveMs = nowMs;
    if (due) FlushMove(r);
    return;
  }
  std::string event;
  const bool waiting = r.waitDepth > 0;
  switch (m.id) {
  case MsgId::LButtonDown:
    if (waiting) event = At("down", m.x, m.y), r.leftDown = true;
    break;
  case MsgId::LButtonUp:
    // The release of a recorded press is written even after its wait ended, so that the button comes up.
    if (waiting || r.leftDown) event = At("up", m.x, m.y), r.leftDown = false;
    break;
  case MsgId::RButtonDown:
    if (waiting) event = At("rclick", m.x, m.y);
    break;
  case MsgId::MouseWheel:
    if (waiting) event = "wheel " + std::to_string(m.param);
    break;
  case MsgId::KeyDown:
    if (m.param == kKeyControl)
      event = "ctrl on";
    else if (waiting && !KeyName(m.param).empty())
      event = "key " + KeyName(m.param);
    break;
  case MsgId::KeyUp:
    if (m.param == kKeyControl) event = "ctrl off";
    break;
  case MsgId::Command:
    if (waiting) event = "menu " + std::to_string(m.param);
    break;
  case MsgId::Close: event = "close"; break;
  default: break;
  }
  if (event.empty()) return;
  // A click carries its own place; the move before it in the same wait is written first.
  if (waiting) FlushMove(r);
  WriteEvent(r, nowMs, event);
}

void RecordPlayerWait(InputRecorder& r, uint32_t nowMs) {
  // A wait inside a wait (the menu over a click wait) is met in the replay as it was here. The
  // pointer's place since the last wait is the wait's first event.
  r.atWait = true;
  ++r.waitDepth;
  if (r.movePending) {
    r.moveMs = nowMs;
    FlushMove(r);
  }
}

void RecordPlayerWaitEnded(InputRecorder& r) {
  if (r.waitDepth > 0) --r.waitDepth;
  r.atWait = false;
}

// A replay's box or dialog takes its answer from the events still to come, whenever they are
// due: the answer is written where it was given, and neither ends a wait's sync point nor
// moves the time the next event counts from.
void RecordBoxAnswer(InputRecorder& r, BoxAnswer answer, uint32_t) {
  r.lines += answer == BoxAnswer::No ? "+0 answer no\n" : "+0 answer yes\n";
}

void RecordDialogText(InputRecorder& r, std::string_view utf8, uint32_t) {
  r.lines += "+0 text " + Quoted(utf8) + "\n";
}

std::string RecordedInput(const InputRecorder& recorder) {
  InputRecorder copy = recorder;
  FlushMove(copy);
  return "# recorded by orvn --record; replay with orvn --headless --input FILE\n" + copy.lines;
}
