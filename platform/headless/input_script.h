#pragma once
// The input file of headless runs: one event a line, UTF-8.
//   T EVENT ARGS     fires when the clock reaches T ms
//   +T EVENT ARGS    fires T ms after the previous event fired
//   wait EVENT ARGS  fires when the engine next begins to wait for the player
// Events fire in the order of the file. '#' starts a comment (outside quotes).
// EVENT is one of: move X Y, click X Y, rclick X Y, down X Y, up X Y,
// wheel DELTA, key NAME, ctrl on|off, menu ID, answer yes|no|ok,
// text "STRING", screenshot FILE, close, post ID.
#include <cstdint>
#include <string>
#include <vector>

enum class InputTiming { At, After, OnWait };

enum class InputKind { Move, Click, RightClick, Down, Up, Wheel, Key, Ctrl, Menu, Answer, Text, Screenshot, Close, Post };

struct InputEvent {
  InputTiming timing = InputTiming::At;
  uint32_t time = 0;  // At: the clock time; After: the delay after the previous event
  InputKind kind = InputKind::Click;
  int32_t x = 0;
  int32_t y = 0;
  int32_t value = 0;  // wheel delta, key code, ctrl on (1) / off (0), menu id, posted id
  std::string text;   // key name, answer word, text to enter (UTF-8), screenshot file
  int line = 0;       // line in the input file
};

// Parses the file's text; on a bad line returns false with error set ("line N: ...").
// events receives the events of the lines before the bad one.
bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, std::string& error);
