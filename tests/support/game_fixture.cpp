/*
 * Gives tests two ways to run a game: inside the test process on a headless platform, or as a
 * child process whose exit status and output are captured. Tests state their text in UTF-8, which
 * is converted to CP932 on its way into scripts and expected errors, and back again when results
 * are read. A game folder is a scratch directory deleted by its destructor, so it has to outlive
 * the runs that use it.
 */
#include "game_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/main_loop.h"
#include "platform/encoding.h"

namespace fs = std::filesystem;

// Filters line by line, looking back one kept line: "a\n\n(zenity:1): Gtk-WARNING **: x\nb\n"
// becomes "a\nb\n".
std::string WithoutToolkitLogLines(const std::string& err) {
  // GLib's log format: "(zenity:1234): Gtk-WARNING **: 09:00:00.000: text", the
  // program and process part left out for messages; GLib writes an empty
  // line before such a line, which goes with it.
  static const std::regex logLine(
      R"(^(\([^():\s]+:[0-9]+\): )?[A-Za-z][A-Za-z0-9_-]*-(ERROR|CRITICAL|WARNING|Message|INFO|DEBUG)( \*\*)?: )");
  std::vector<std::string> kept;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_search(line, logLine)) {
      // Reading a line reaches end of file only when the last one has no newline, so such text
      // comes back without one added.
      kept.push_back(line + (lines.eof() ? "" : "\n"));
    } else if (!kept.empty() && kept.back() == "\n") {
      kept.pop_back();
    }
  }
  std::string text;
  for (const std::string& line : kept)
    text += line;
  return text;
}

std::string Sjis(const std::string& utf8) { return Utf8ToCp932(utf8); }
std::string Utf8(const std::string& cp932) { return Cp932ToUtf8(cp932); }

// Without a blank line the search gives npos, and the whole text is kept.
std::string ErrorText(const std::string& boxText) { return boxText.substr(0, boxText.find("\n\n")); }
std::string ErrorText(const ScriptError& error) { return ErrorText(error.message); }

HeadlessPlatform::BoxRecord ErrorBox(const InProcessRun& run) {
  EXPECT_EQ(run.reason, EndReason::Error);
  EXPECT_TRUE(run.engine->window.destroyed);
  EXPECT_EQ(run.platform->boxes().size(), 1u);
  // The expectations above do not stop the test, so a placeholder is returned instead of taking
  // the front of an empty list.
  if (run.platform->boxes().empty()) return {"<no box>", "<no box>"};
  return run.platform->boxes().front();
}

void ExpectScriptErrors(const std::vector<ScriptErrorCase>& cases, bool scanLabels,
                        const std::function<void(ScriptHarness&)>& act) {
  for (const ScriptErrorCase& c : cases) {
    // A fresh harness for each case keeps one script's state out of the next.
    ScriptHarness h(c.script, scanLabels);
    const ScriptError e = h.expectError([&] { act(h); });
    EXPECT_EQ(e.caption, Sjis(c.caption)) << c.script;
    EXPECT_EQ(ErrorText(e), Sjis(c.message)) << c.script;
  }
}

FolderEngine::FolderEngine(const GameFolder& game) {
  engine->life.gameFolder = game.path();
  platform.createWindow(engine->window.screenWidth, engine->window.screenHeight);
  engine->window.created = true;
}

GameFolder::GameFolder() {
  // mkdtemp overwrites the X's in place, so it needs a writable string. The slash added below lets
  // tests append a file name directly to the path.
  std::string pattern = TestScratchFolder() + "game-XXXXXX";
  const char* made = mkdtemp(pattern.data());
  path_ = std::string(made ? made : TestScratchFolder() + "game") + "/";
  if (!made) fs::create_directories(path_);
}

GameFolder::~GameFolder() {
  // With an error code a failed removal is not thrown, which in a destructor would end the
  // process.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void GameFolder::write(const std::string& name, const std::string& bytes) {
  fs::path file = fs::path(path_) / name;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void GameFolder::script(const std::string& utf8) { write("0.txt", Sjis(utf8)); }

// A file that cannot be opened reads as an empty string; exists() tells the two apart.
std::string GameFolder::read(const std::string& name) const {
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool GameFolder::exists(const std::string& name) const { return fs::exists(fs::path(path_) / name); }

std::vector<std::pair<std::string, std::string>> InProcessRun::boxes() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& box : platform->boxes())
    out.emplace_back(Cp932ToUtf8(box.caption), Cp932ToUtf8(box.text));
  return out;
}

InProcessRun RunInProcess(const GameFolder& game, const std::string& inputFile, uint32_t idleLimitMs) {
  InProcessRun run;
  run.platform = std::make_unique<HeadlessPlatform>(HeadlessOptions{false, idleLimitMs, nullptr});
  if (!inputFile.empty()) {
    std::vector<InputEvent> events;
    std::string error;
    if (ParseInputScript(inputFile, events, error)) run.platform->setInput(std::move(events));
  }
  // The engine is built on a reference to the platform, so the platform comes first. Both are on
  // the heap, so their addresses survive moving the run.
  run.engine = std::make_unique<Engine>(*run.platform);
  run.engine->life.gameFolder = game.path();
  run.reason = RunEngine(*run.engine);
  return run;
}

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& stdinText,
                      const std::string& cwd) {
  return RunBinary(ORVN_BINARY, args, stdinText, cwd);
}

// Uses temporary files rather than pipes, so the child can write any amount while the parent only
// waits, with no full pipe to block it.
ProgramRun RunBinary(const std::string& program, const std::vector<std::string>& args,
                     const std::string& stdinText, const std::string& cwd) {
  ProgramRun run;
  std::string outName = TestScratchFolder() + "out-XXXXXX", errName = TestScratchFolder() + "err-XXXXXX",
              inName = TestScratchFolder() + "in-XXXXXX";
  int outFd = mkstemp(outName.data()), errFd = mkstemp(errName.data()), inFd = mkstemp(inName.data());
  if (write(inFd, stdinText.data(), stdinText.size()) < 0) return run;
  // The child inherits this descriptor with its offset; without rewinding it would start at the
  // end of its input.
  lseek(inFd, 0, SEEK_SET);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(inFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    std::string binary = program;
    argv.push_back(binary.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal is reported as 128 plus its number, so an abort (signal 6) gives 134.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  auto slurp = [](const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  run.out = slurp(outName);
  run.err = slurp(errName);
  close(outFd);
  close(errFd);
  close(inFd);
  unlink(outName.c_str());
  unlink(errName.c_str());
  unlink(inName.c_str());
  return run;
}

ScriptHarness::ScriptHarness(const std::string& utf8Script, bool scanLabels) {
  IsolateTestProcess();
  SetScriptText(engine->script, Utf8ToCp932(utf8Script));
  if (scanLabels) ScanLabels(*engine);
  // Set after the optional label scan, so the test starts at the first byte either way.
  engine->script.cursor = 0;
}

// Copies by length, not up to a zero byte; the cursor must not be past the script's length.
std::string ScriptHarness::rest() const {
  const ScriptState& s = engine->script;
  return Cp932ToUtf8(std::string(s.buffer.data() + s.cursor, s.length - s.cursor));
}
