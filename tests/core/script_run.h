#pragma once
// Helpers for the command tests: statements of a ScriptHarness script run in
// place, and small games (a define block and a start block) run in process.
#include <memory>
#include <string>

#include "core/engine.h"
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

struct ScriptRun {
  GameFolder game;
  InProcessRun run;

  Engine& engine() const { return *run.engine; }
  int32_t num(int index) const { return run.engine->vars.numbers[index]; }
  std::string str(int index) const { return Utf8(run.engine->vars.strings[index]); }
  bool failed() const { return run.reason == EndReason::Error; }
  // The first box's caption and text (UTF-8).
  std::string caption() const { return run.boxes().empty() ? "" : run.boxes()[0].first; }
  std::string boxText() const { return run.boxes().empty() ? "" : run.boxes()[0].second; }
  // The first box's message without the position report.
  std::string message() const {
    const std::string text = boxText();
    return text.substr(0, text.find("\n\n"));
  }
  // The line number of the position report ("0.txt line:N").
  int errorLine() const {
    const std::string text = boxText();
    const size_t at = text.find("line:");
    return at == std::string::npos ? 0 : std::stoi(text.substr(at + 5));
  }
};

// The engine holds the single-instance lock until it is destroyed, so only
// one run may be alive at a time.

// 0.txt is "*define\n" DEFINE "\ngame\n*start\n" START "\nend\n" (UTF-8, stored as CP932).
inline std::unique_ptr<ScriptRun> RunScript(const std::string& define, const std::string& start) {
  auto result = std::make_unique<ScriptRun>();
  result->game.script("*define\n" + define + "\ngame\n*start\n" + start + "\nend\n");
  result->run = RunInProcess(result->game);
  return result;
}

// The whole of 0.txt as given.
inline std::unique_ptr<ScriptRun> RunWholeScript(const std::string& script) {
  auto result = std::make_unique<ScriptRun>();
  result->game.script(script);
  result->run = RunInProcess(result->game);
  return result;
}
