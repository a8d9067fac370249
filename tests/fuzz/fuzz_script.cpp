// Fuzz target: the script loader and the interpreter on arbitrary script bytes.
// The bytes are the game's 0.txt; the engine runs headless on the virtual
// clock until the script ends, fails through the one error path, waits out
// the idle limit, or reaches the step limit. Any other ending aborts.
// Commands that start programs are replaced by ones that only read their
// parameters: the fuzzer's scripts must not run shell commands.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/commands.h"
#include "core/engine.h"
#include "core/main_loop.h"
#include "core/readers.h"
#include "platform/headless/headless_platform.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStepLimit = 3000;

struct StepLimitReached {};

// The headless backend, counting statements.
class StepLimitedPlatform : public HeadlessPlatform {
public:
  StepLimitedPlatform() : HeadlessPlatform(HeadlessOptions{false, 2000, nullptr, nullptr}) {}
  void yieldStatement() override {
    if (++steps_ > kStepLimit) throw StepLimitReached{};
    HeadlessPlatform::yieldStatement();
  }

private:
  int steps_ = 0;
};

void ReadOneString(Engine& engine) { ReadStringParam(engine); }
void ReadStringAndNumber(Engine& engine) {
  ReadStringParam(engine);
  ExpectComma(engine);
  ReadNumberParam(engine);
}

std::string& FuzzFolder() {
  static std::string base;
  return base;
}

void RemoveFuzzFolder() {
  std::error_code ec;
  if (!FuzzFolder().empty()) fs::remove_all(FuzzFolder(), ec);
}

// A private game folder and runtime folder for this process, removed at exit.
const std::string& GameFolderPath() {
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& game = GameFolderPath();
  // A fresh folder holding only the script: files of one input never reach the next.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(game, ec))
    fs::remove_all(entry.path(), ec);
  if (std::FILE* f = std::fopen((game + "0.txt").c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  StepLimitedPlatform platform;
  EndReason reason = EndReason::None;
  {
    Engine engine(platform);
    BindCommand(engine.commands, "shell", ReadOneString);
    BindCommand(engine.commands, "winexec", ReadStringAndNumber);
    engine.life.gameFolder = game;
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
  case EndReason::AlreadyRunning: std::abort(); // a lock left held by the previous input
  }
  return 0;
}
