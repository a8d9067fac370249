#pragma once
// Test helpers: a game folder made from literal files in a temporary
// directory, and runs of the engine on it, in-process or as the orvn program.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/script_error.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/test_process.h"

// UTF-8 text to CP932 bytes, for writing scripts and expected messages.
std::string Sjis(const std::string& utf8);

class GameFolder {
public:
  GameFolder();
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  // Writes a file (bytes as given) relative to the folder.
  void write(const std::string& name, const std::string& bytes);
  // Writes 0.txt from UTF-8 text converted to CP932.
  void script(const std::string& utf8);
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  const std::string& path() const { return path_; } // with a trailing '/'

private:
  std::string path_;
};

// An engine run in this process on the headless backend.
struct InProcessRun {
  std::unique_ptr<HeadlessPlatform> platform;
  std::unique_ptr<Engine> engine;
  EndReason reason = EndReason::None;
  // The boxes shown, caption and text converted to UTF-8.
  std::vector<std::pair<std::string, std::string>> boxes() const;
};

InProcessRun RunInProcess(const GameFolder& game, const std::string& inputFile = "",
                          uint32_t idleLimitMs = 60000);

// A run of the orvn program.
struct ProgramRun {
  int exitStatus = -1;
  std::string out; // standard output
  std::string err; // standard error
};
// The program runs in cwd when it is given, else in the test's folder.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& stdinText = "",
                      const std::string& cwd = "");
// A run of another program (an author tool) given by its path.
ProgramRun RunBinary(const std::string& binary, const std::vector<std::string>& args,
                     const std::string& stdinText = "", const std::string& cwd = "");

// A windowed run's standard error without the log lines of desktop programs
// it started (SDL shows a box before the window through zenity where that is
// installed, and GTK's warnings share the stream): the lines orvn wrote.
std::string WithoutToolkitLogLines(const std::string& err);

// An engine whose script is the given UTF-8 text (converted to CP932), scanned
// for labels, ready for readers and interpreter steps.
struct ScriptHarness {
  HeadlessPlatform platform{HeadlessOptions{false, 60000, nullptr}};
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(platform);
  explicit ScriptHarness(const std::string& utf8Script, bool scanLabels = true);
  // Runs f and returns the ScriptError it threw, or fails the test.
  template <typename F> ScriptError expectError(F f);
  std::string rest() const; // the script from the cursor to the end
};

// CP932 bytes to UTF-8, for readable failure output.
std::string Utf8(const std::string& cp932);

// The message of a script error, or of an error box's text, without the position report
// that follows it (CP932).
std::string ErrorText(const ScriptError& error);
std::string ErrorText(const std::string& boxText);

// The one box of a run that ended in a script error; adds a test failure when the run did not
// end that way (one box, the window destroyed).
HeadlessPlatform::BoxRecord ErrorBox(const InProcessRun& run);

// A script (UTF-8) and the error (caption and message, UTF-8) that acting on it must raise.
struct ScriptErrorCase {
  std::string script;
  const char* caption;
  const char* message;
};
// For each case: a harness on the script, then act, which must end in the case's error.
void ExpectScriptErrors(const std::vector<ScriptErrorCase>& cases, bool scanLabels,
                        const std::function<void(ScriptHarness&)>& act);

// An engine on a game folder with its (hidden) window created but nothing run,
// for driving the loop functions one at a time.
struct FolderEngine {
  HeadlessPlatform platform{HeadlessOptions{false, 60000, nullptr}};
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(platform);
  explicit FolderEngine(const GameFolder& game);
};

template <typename F> ScriptError ScriptHarness::expectError(F f) {
  try {
    f();
  } catch (const ScriptError& e) {
    return e;
  }
  return ScriptError{"<no error>", "<no error>", ""};
}
