#pragma once
// What the fuzz targets that need a whole engine share: a private game folder
// for the process (removed at exit), the headless backend with a statement
// limit, and one bounded run of a script over the files an input put there.
// Commands that start programs only read their parameters: fuzzed inputs
// must not run shell commands.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/commands.h"
#include "core/engine.h"
#include "core/main_loop.h"
#include "core/readers.h"
#include "platform/headless/headless_platform.h"

namespace fuzz_engine {

namespace fs = std::filesystem;

struct StepLimitReached {};

// The headless backend, counting statements.
class StepLimitedPlatform : public HeadlessPlatform {
public:
  explicit StepLimitedPlatform(int limit)
      : HeadlessPlatform(HeadlessOptions{false, 2000, nullptr, nullptr}), limit_(limit) {}
  void yieldStatement() override {
    if (++steps_ > limit_) throw StepLimitReached{};
    HeadlessPlatform::yieldStatement();
  }

private:
  int limit_;
  int steps_ = 0;
};

inline void ReadOneString(Engine& engine) { ReadStringParam(engine); }
inline void ReadStringAndNumber(Engine& engine) {
  ReadStringParam(engine);
  ExpectComma(engine);
  ReadNumberParam(engine);
}

inline std::string& FuzzFolder() {
  static std::string base;
  return base;
}

inline void RemoveFuzzFolder() {
  std::error_code ec;
  if (!FuzzFolder().empty()) fs::remove_all(FuzzFolder(), ec);
}

// The game folder ("/tmp/orvn-fuzz-XXXXXX/game/"), made with a runtime and a
// settings folder of its own at the first call.
inline const std::string& GameFolderPath() {
  static const std::string path = [] {
    char pattern[] = "/tmp/orvn-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    const std::string base = made;
    fs::create_directories(base + "/game");
    fs::create_directories(base + "/runtime");
    fs::create_directories(base + "/config");
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    FuzzFolder() = base;
    std::atexit(RemoveFuzzFolder);
    return base + "/game/";
  }();
  return path;
}

// Empties the game folder: files of one input never reach the next.
inline void ClearGameFolder() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(GameFolderPath(), ec))
    fs::remove_all(entry.path(), ec);
}

// The script of one of the games in tests/fuzz/games/ (the seed maker plays
// the same ones), read once.
inline std::string FuzzGameScript(const char* game) {
  std::string script;
  if (std::FILE* f = std::fopen((std::string(ORVN_FUZZ_GAMES) + "/" + game + "/0.txt").c_str(), "rb")) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
      script.append(chunk, n);
    std::fclose(f);
  }
  if (script.empty()) std::abort(); // a target without its game would test nothing
  return script;
}

inline void WriteGameFile(const std::string& name, std::string_view bytes) {
  if (std::FILE* f = std::fopen((GameFolderPath() + name).c_str(), "wb")) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// Runs the game folder's 0.txt headless until it ends, fails through the one
// error path, waits out the idle limit or passes stepLimit statements. Any
// other ending aborts.
inline void RunGame(int stepLimit) {
  StepLimitedPlatform platform(stepLimit);
  EndReason reason = EndReason::None;
  {
    Engine engine(platform);
    BindCommand(engine.commands, "shell", ReadOneString);
    BindCommand(engine.commands, "winexec", ReadStringAndNumber);
    engine.life.gameFolder = GameFolderPath();
    try {
      reason = RunEngine(engine);
    } catch (const StepLimitReached&) {
      reason = EndReason::None;
    }
  }
  switch (reason) {
  case EndReason::None: // the step limit
  case EndReason::End:
  case EndReason::Error:
  case EndReason::Closed:
  case EndReason::Idle: break;
  case EndReason::Signal:         // nothing here sends one
  case EndReason::AlreadyRunning: std::abort(); // a lock left held by the previous input
  }
}

} // namespace fuzz_engine
