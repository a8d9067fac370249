#pragma once
// Running the statements of a ScriptHarness script, for the command tests.
#include <string>

#include "core/interpreter.h"
#include "tests/support/game_fixture.h"

// Runs statements in the given mode until the script ends (end) or fails.
inline void RunStatements(ScriptHarness& h, RunMode mode = RunMode::Run) {
  h.engine->interp.mode = mode;
  while (InterpreterStep(*h.engine)) {
  }
}

// The first line of an error's message, as UTF-8.
inline std::string MessageLine(const ScriptError& e) {
  const std::string text = Utf8(e.message);
  return text.substr(0, text.find('\n'));
}
