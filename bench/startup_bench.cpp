// Start-up of the orvn program to its first frame: a game whose script ends
// at its first statement, run headless and in a window (under Xvfb), from
// exec to exit. The references, timed in the same run: the same program
// printing its version (the dynamic loader and nothing else) and /bin/true
// (a process start). Each figure is the minimum and the median of the runs
// (pin the benchmark with taskset -c N; the programs inherit it).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_display.h"
#include "bench/bench_scratch.h"

namespace {

// Milliseconds from fork to the child's exit; negative when it failed.
double RunMs(const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

// The game and the runtime and settings folders of the runs, all private.
struct StartGame {
  BenchScratchFolder scratch;
  std::string folder;
  StartGame() {
    folder = scratch.path + "game/";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(scratch.path + "runtime");
    std::filesystem::create_directories(scratch.path + "config");
    setenv("XDG_RUNTIME_DIR", (scratch.path + "runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch.path + "config").c_str(), 1);
    std::ofstream(folder + "0.txt", std::ios::binary) << "*define\ngame\n*start\nend\n";
  }
};

void Record(benchmark::State& state, const char* name, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  state.counters[std::string(name) + "_min_ms"] = ms.front();
  state.counters[std::string(name) + "_median_ms"] = ms[ms.size() / 2];
}

// Runs the start and the references in turn, so that all see the same machine.
void StartUp(benchmark::State& state, const std::vector<std::string>& start) {
  std::vector<double> starts, versions, trues;
  for (auto _ : state) {
    const double s = RunMs(start), v = RunMs({ORVN_PROGRAM, "--version"}), t = RunMs({"/bin/true"});
    if (s < 0 || v < 0 || t < 0) {
      state.SkipWithError("a program did not run to its end");
      return;
    }
    starts.push_back(s);
    versions.push_back(v);
    trues.push_back(t);
  }
  Record(state, "start", starts);
  Record(state, "version", versions);
  Record(state, "true", trues);
}

void BM_StartUpHeadless(benchmark::State& state) {
  StartGame game;
  StartUp(state, {ORVN_PROGRAM, "--headless", game.folder});
}
BENCHMARK(BM_StartUpHeadless)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_StartUpWindowed(benchmark::State& state) {
  BenchDisplay display;
  if (!display.ready()) {
    state.SkipWithError(("skipped: " + display.problem()).c_str());
    return;
  }
  state.SetLabel(display.description());
  StartGame game;
  StartUp(state, {ORVN_PROGRAM, game.folder});
}
BENCHMARK(BM_StartUpWindowed)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
