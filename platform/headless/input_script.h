#pragma once
// The input file of headless runs: one event a line.
//   T EVENT ARGS     fires when the virtual clock reaches T ms
//   +T EVENT ARGS    fires T ms after the previous event
//   wait EVENT ARGS  fires when the engine next waits for the player
// '#' starts a comment.
#include <cstdint>
#include <string>
#include <vector>

enum class InputTiming { At, After, OnWait };

enum class InputKind { Move, Click, RightClick, Down, Up, Wheel, Key, Ctrl, Menu, Answer, Text, Screenshot, Close, Post };

struct InputEvent {
  InputTiming timing = InputTiming::At;
  uint32_t time = 0;
  InputKind kind = InputKind::Click;
  int32_t x = 0;
  int32_t y = 0;
  int32_t value = 0;  // wheel delta, key code, ctrl on (1) / off (0), menu id, posted id
  std::string text;   // answer word, text to enter, screenshot file
  int line = 0;
};

// Parses the file's text; on a bad line returns false with error set ("line N: ...").
bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, std::string& error);
