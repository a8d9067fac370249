#pragma once
// The interpreter: runs statements straight from the script text.
#include <cstdint>
#include <string>
#include <string_view>

struct Engine;

enum class RunMode { Define, Run };

struct InterpreterState {
  RunMode mode = RunMode::Run;
  std::string textSegment;  // the assembled text line; capacity kept between lines
  int paramNesting = 0;     // number and string readers active at once (they recurse)
  // A text line begun with a backtick (or '^') that a textgosub wait split:
  // the rest, from this position, is still quoted by that character.
  int32_t quotedRestAt = -1;
  char quote = 0;
};

void RunInterpreter(Engine& engine, RunMode mode);
// One statement; false when the interpreter must stop (define ended, restart, window gone).
bool InterpreterStep(Engine& engine);
// Assembles the text line at the cursor into engine.interp.textSegment.
void AssembleTextLine(Engine& engine);
void DispatchCommand(Engine& engine, std::string_view name);
// The voice file of a name that is no command: "dv" plus a name plays on channel 0 (onChannel),
// "v" plus a name through the wave player. Empty for other names.
std::string VoiceShortcutFile(std::string_view name, bool& onChannel);
