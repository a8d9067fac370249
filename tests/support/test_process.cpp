// The test process's own folders and environment, made before any test runs
// and removed when the process exits.
#include "tests/support/test_process.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string gScratch;
pid_t gOwner = 0;

void RemoveScratch() {
  // A forked child that exits normally must not remove its parent's folders.
  if (getpid() != gOwner || gScratch.empty()) return;
  std::error_code ec;
  fs::remove_all(gScratch, ec);
}

} // namespace

void IsolateTestProcess() {
  if (!gScratch.empty()) return;
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvn-test-XXXXXX";
  if (!mkdtemp(pattern.data())) pattern = "/tmp";
  gScratch = pattern + "/";
  gOwner = getpid();
  atexit(RemoveScratch);
  const std::string runtime = gScratch + "run", config = gScratch + "config", data = gScratch + "data";
  for (const std::string& folder : {runtime, config, data})
    fs::create_directories(folder);
  chmod(runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"})
    unsetenv(name);
}

const std::string& TestScratchFolder() {
  IsolateTestProcess();
  return gScratch;
}

bool TestToolsRequired() {
  const char* required = getenv("ORVN_REQUIRE_TEST_TOOLS");
  return required && *required && std::string(required) != "0";
}
