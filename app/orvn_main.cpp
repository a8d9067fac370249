// orvn: plays the game in a folder, in a window or headless.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/options.h"
#include "core/engine.h"
#include "core/main_loop.h"
#include "core/variable_dump.h"
#include "platform/file_resolver.h"
#include "platform/headless/headless_platform.h"
#include "platform/process.h"
#include "platform/sdl/sdl_platform.h"

namespace {

bool HoldsScript(const std::string& folder) {
  for (const char* name : {"0.txt", "orvn_sec.dat", "orvtext.dat"})
    if (!ResolveGameFile(folder, name).empty()) return true;
  return false;
}

std::string GameFolder(const Options& options) {
  std::string folder = options.gameFolder;
  if (folder.empty()) folder = HoldsScript(ProgramFolder()) ? ProgramFolder() : "./";
  if (folder.back() != '/') folder += '/';
  return folder;
}

int ExitStatus(EndReason reason) {
  switch (reason) {
    case EndReason::Error: return 1;
    case EndReason::Idle: return 3;
    default: return 0;
  }
}

int RunHeadless(const Options& options, const std::string& folder) {
  HeadlessOptions headless;
  headless.realtime = options.realtime;
  headless.idleLimitMs = options.idleLimitMs;
  HeadlessPlatform platform(headless);
  if (!options.inputFile.empty()) {
    std::ifstream in(options.inputFile, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "orvn: cannot read input file %s\n", options.inputFile.c_str());
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<InputEvent> events;
    std::string error;
    if (!ParseInputScript(text.str(), events, error)) {
      std::fprintf(stderr, "orvn: %s: %s\n", options.inputFile.c_str(), error.c_str());
      return 2;
    }
    platform.setInput(std::move(events));
  }
  auto engine = std::make_unique<Engine>(platform);
  engine->life.gameFolder = folder;
  const EndReason reason = RunEngine(*engine);
  if (reason == EndReason::AlreadyRunning) return 0;
  if (!options.screenshotFile.empty() && !platform.writeScreenshot(options.screenshotFile))
    std::fprintf(stderr, "orvn: cannot write %s\n", options.screenshotFile.c_str());
  if (!options.dumpFile.empty() && !WriteVariableDump(*engine, reason, options.dumpFile))
    std::fprintf(stderr, "orvn: cannot write %s\n", options.dumpFile.c_str());
  return ExitStatus(reason);
}

int RunWindowed(const Options& options, const std::string& folder) {
  SdlOptions sdl;
  sdl.scale = options.scale;
  SdlPlatform platform(sdl);
  if (!platform.ok()) {
    std::fprintf(stderr, "orvn: no display to open a window on (try --headless)\n");
    return 1;
  }
  auto engine = std::make_unique<Engine>(platform);
  engine->life.gameFolder = folder;
  const EndReason reason = RunEngine(*engine);
  if (!options.dumpFile.empty() && reason != EndReason::AlreadyRunning) WriteVariableDump(*engine, reason, options.dumpFile);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "orvn: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts("orvn 0.1");
    return 0;
  }
  const std::string folder = GameFolder(options);
  return options.headless ? RunHeadless(options, folder) : RunWindowed(options, folder);
}
