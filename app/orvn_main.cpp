// orvn: plays the game in a folder, in a window or headless.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/options.h"
#include "app/window_settings.h"
#include "core/engine.h"
#include "core/main_loop.h"
#include "core/variable_dump.h"
#include "platform/atomic_file.h"
#include "platform/file_resolver.h"
#include "platform/input_recorder.h"
#include "platform/headless/headless_platform.h"
#include "platform/process.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/stale_temporaries.h"
#include "platform/termination_signals.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitAlreadyRunning = 4;

bool HoldsScript(const std::string& folder) {
  for (const char* name : {"0.txt", "orvn_sec.dat", "orvtext.dat"})
    if (!ResolveGameFile(folder, name).empty()) return true;
  return false;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string GameFolder(const Options& options) {
  std::string folder = options.gameFolder;
  if (folder.empty()) folder = HoldsScript(ProgramFolder()) ? ProgramFolder() : "./";
  if (folder.back() != '/') folder += '/';
  return folder;
}

// 0 after end or a closed window (a termination signal closes it too), 1
// after a script error, 3 when the idle limit ended the run,
// 4 when another run held the lock and nothing was played.
int ExitStatus(EndReason reason) {
  switch (reason) {
  case EndReason::Error: return 1;
  case EndReason::Idle: return 3;
  case EndReason::AlreadyRunning: return kExitAlreadyRunning;
  default: return 0;
  }
}

// Writes text to standard error with every line led by "orvn: ".
void PrintPrefixed(const char* text) {
  for (const char* line = text; *line;) {
    const char* end = std::strchr(line, '\n');
    const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
    std::fprintf(stderr, "orvn: %.*s\n", static_cast<int>(length), line);
    line += length + (end ? 1 : 0);
  }
}

// Writes the files asked for at the end of a run; a file that cannot be written is reported.
template <typename P>
void WriteEndFiles(const Options& options, const Engine& engine, const P& platform, EndReason reason) {
  if (!options.screenshotFile.empty() && !platform.writeScreenshot(options.screenshotFile))
    std::fprintf(stderr, "orvn: cannot write %s\n", options.screenshotFile.c_str());
  if (!options.dumpFile.empty() && !WriteVariableDump(engine, reason, options.dumpFile))
    std::fprintf(stderr, "orvn: cannot write %s\n", options.dumpFile.c_str());
}

// Reads and parses the input file; false (reported) when it cannot be used.
bool LoadInput(const std::string& path, std::vector<InputEvent>& events) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "orvn: cannot read input file %s\n", path.c_str());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  if (!ParseInputScript(text.str(), events, error)) {
    std::fprintf(stderr, "orvn: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

int RunHeadless(const Options& options, const std::string& folder) {
  std::vector<InputEvent> events;
  if (!options.inputFile.empty() && !LoadInput(options.inputFile, events)) return kExitUsage;
  // And beside the screenshots the input file takes.
  for (const InputEvent& event : events)
    if (event.kind == InputKind::Screenshot) RemoveStaleTemporariesOf(event.text);
  HeadlessOptions headless;
  headless.realtime = options.realtime;
  headless.idleLimitMs = options.idleLimitMs;
  // Only screenshots see the picture here: unseen frames of long shakes are left out.
  headless.skipUnseenFrames = true;
  HeadlessPlatform platform(headless);
  platform.setInput(std::move(events));
  if (!options.audioOutFile.empty() && !platform.captureAudio(options.audioOutFile, options.audioOutMaxSeconds)) {
    std::fprintf(stderr, "orvn: cannot write %s\n", options.audioOutFile.c_str());
    return kExitUsage;
  }
  auto engine = std::make_unique<Engine>(platform);
  engine->life.gameFolder = folder;
  // Authors' tests run in parallel: a headless run excludes only other runs of its game folder.
  engine->life.instanceScope = GameFolderScope(folder, RunKind::Headless);
  const EndReason reason = RunEngine(*engine);
  if (reason != EndReason::AlreadyRunning) WriteEndFiles(options, *engine, platform, reason);
  engine.reset(); // the engine closes its audio stream: the capture ends here
  std::string audioError;
  if (!platform.finishAudioCapture(audioError))
    std::fprintf(stderr, "orvn: cannot write %s: %s\n", options.audioOutFile.c_str(), audioError.c_str());
  return ExitStatus(reason);
}

int RunWindowed(const Options& options, const std::string& folder) {
  // The sound card plays the mix as it comes; only headless runs capture it.
  if (!options.audioOutFile.empty())
    std::fprintf(stderr, "orvn: --audio-out captures headless runs only; %s is not written\n",
                 options.audioOutFile.c_str());
  SdlOptions sdl;
  // --scale wins over the scale the player chose last time in this game.
  sdl.scale = options.scale > 0 ? options.scale : ReadRememberedScale(folder);
  sdl.screenshotFallbackFolder = folder;
  sdl.scaleChosen = [folder](int scale) {
    if (!RememberScale(folder, scale))
      std::fprintf(stderr, "orvn: cannot write %s%s\n", folder.c_str(), kWindowSettingsFile);
  };
  InputRecorder recorder;
  if (!options.recordFile.empty()) sdl.recorder = &recorder;
  SdlPlatform platform(sdl);
  if (!platform.ok()) {
    std::fprintf(stderr, "orvn: no display to open a window on (try --headless)\n");
    return 1;
  }
  StartRecording(recorder, platform.now());
  auto engine = std::make_unique<Engine>(platform);
  engine->life.gameFolder = folder;
  // Different games play side by side; a second window of the same game is refused.
  engine->life.instanceScope = GameFolderScope(folder, RunKind::Windowed);
  const EndReason reason = RunEngine(*engine);
  if (reason != EndReason::AlreadyRunning) WriteEndFiles(options, *engine, platform, reason);
  if (!options.recordFile.empty() && !WriteFileAtomically(options.recordFile, RecordedInput(recorder)).ok())
    std::fprintf(stderr, "orvn: cannot write %s\n", options.recordFile.c_str());
  return ExitStatus(reason);
}

} // namespace

int main(int argc, char** argv) {
  // Before any thread starts: a logout, a closed terminal or Ctrl+C closes the game's window.
  CatchTerminationSignals();
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "orvn: %s\n", error.c_str());
    PrintPrefixed(kUsage);
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::puts("orvn 0.1");
    return 0;
  }
  if (!options.gameFolder.empty() && !IsFolder(options.gameFolder)) {
    std::fprintf(stderr, "orvn: %s is not a folder\n", options.gameFolder.c_str());
    return kExitUsage;
  }
  const std::string folder = GameFolder(options);
  // A killed run's temporaries beside the outputs asked for, which may lie
  // outside the game folder's own sweep; a live writer's are spared.
  for (const std::string* output : {&options.dumpFile, &options.screenshotFile, &options.audioOutFile})
    if (!output->empty()) RemoveStaleTemporariesOf(*output);
  return options.headless ? RunHeadless(options, folder) : RunWindowed(options, folder);
}
