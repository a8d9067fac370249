// Rollback: one step back on the demo (the restored page with its pictures
// and music, shown at once) against the frame of 60 Hz it must fit in; the
// memory of the kept pages; and the counting loop with history kept against
// the same loop with rollback off, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/engine.h"
#include "core/interpreter.h"
#include "core/main_loop.h"
#include "core/script.h"
#include "core/script_error.h"
#include "persist/rollback.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/input_script.h"
#include "platform/process.h"
#include "platform/stale_temporaries.h"

namespace {

// The demo's scripted input, its screenshots written into folder (they pace the input as in a
// player's run).
std::string DemoInput(const std::string& folder) {
  std::ifstream file(ORVN_DEMO_INPUT);
  std::string kept;
  for (std::string line; std::getline(file, line);) {
    const size_t out = line.find(" out/");
    if (out != std::string::npos) line.replace(out + 1, 4, folder);
    kept += line + "\n";
  }
  return kept;
}

// Plays the demo headless until the given number of pages is kept.
struct DemoAtPage {
  HeadlessPlatform platform{HeadlessOptions{false, 60000, nullptr}};
  std::unique_ptr<Engine> engine;
  bool ready = false;
  std::string problem;
  std::string shots; // the folder of the input's screenshots

  ~DemoAtPage() {
    if (!shots.empty()) std::filesystem::remove_all(shots);
    if (engine) {
      EmptyTemporaryFolder(engine->life.tempFolder);
      RemoveFolderIfEmpty(engine->life.tempFolder);
    }
  }
  DemoAtPage(const DemoAtPage&) = delete;
  DemoAtPage& operator=(const DemoAtPage&) = delete;

  explicit DemoAtPage(int32_t pages) {
    std::vector<InputEvent> events;
    std::string error;
    char folder[] = "/tmp/orvn-rollback-bench-XXXXXX";
    if (!mkdtemp(folder)) return;
    shots = folder;
    if (!ParseInputScript(DemoInput(shots + "/"), events, error)) return;
    platform.setInput(std::move(events));
    engine = std::make_unique<Engine>(platform);
    engine->life.gameFolder = std::string(ORVN_DEMO_DIR) + "/";
    // What the program's start does before the game's first run: the temporary folder the
    // archives' files are extracted to, and the window.
    engine->life.tempFolder = CreateTemporaryFolder(engine->life.instanceScope.tempFolderName);
    engine->platform.createWindow(engine->window.screenWidth, engine->window.screenHeight);
    engine->window.created = true;
    if (!PrepareRun(*engine)) return;
    engine->platform.showWindow();
    engine->window.shown = true;
    engine->window.timerRunning = true;
    engine->window.timerLast = engine->platform.now();
    try {
      GameReset(*engine);
      engine->interp.mode = RunMode::Run;
      while (engine->rollback.count < pages && InterpreterStep(*engine)) {
      }
    } catch (const ScriptError& error) {
      problem = error.message;
      return;
    }
    ready = engine->rollback.count >= pages;
    if (!ready)
      problem = std::to_string(engine->rollback.count) + " pages kept, end " +
                std::to_string(int(engine->window.endReason));
  }
};

void BM_StepBackOnTheDemo(benchmark::State& state) {
  DemoAtPage demo(3);
  if (!demo.ready) {
    state.SkipWithError(("the demo did not reach its third page: " + demo.problem).c_str());
    return;
  }
  RollbackHistory& history = demo.engine->rollback;
  for (auto _ : state) {
    history.standing = history.count;
    StepBack(*demo.engine);
    demo.engine->input.steppedBack = false;
  }
  state.counters["frame_ms"] = 1000.0 / 60;
}
BENCHMARK(BM_StepBackOnTheDemo)->Unit(benchmark::kMillisecond);

// What one kept page of the demo holds, and what 100 would.
void BM_KeptPageMemory(benchmark::State& state) {
  DemoAtPage demo(3);
  if (!demo.ready) {
    state.SkipWithError("the demo did not reach its third page");
    return;
  }
  const RollbackHistory& history = demo.engine->rollback;
  size_t bytes = 0;
  for (const RollbackPage& page : history.pages)
    bytes += sizeof(RollbackPage) + page.state.capacity() + page.loops.capacity() * sizeof(LoopingChannel);
  for (auto _ : state)
    benchmark::DoNotOptimize(bytes);
  state.counters["bytes_per_page"] = double(bytes) / double(history.pages.size());
  state.counters["bytes_100_pages"] = 100.0 * double(bytes) / double(history.pages.size());
}
BENCHMARK(BM_KeptPageMemory);

struct CountingLoop {
  std::unique_ptr<Engine> engine;
  int32_t done = 0;
  CountingLoop(Platform& platform, bool history) : engine(std::make_unique<Engine>(platform)) {
    SetScriptText(engine->script, "*start\nfor %0=1 to 1000000\nadd %1,%0\nnext\n*done\n");
    ScanLabels(*engine);
    engine->interp.mode = RunMode::Run;
    engine->rollback.capacity = history ? kDefaultRollbackPages : 0;
    done = engine->script.labels[engine->script.labelIndex.find("done")->second].position;
  }
  double run() {
    const auto start = std::chrono::steady_clock::now();
    JumpToLabel(*engine, "start");
    while (engine->script.cursor != done)
      InterpreterStep(*engine);
    benchmark::DoNotOptimize(engine->vars.numbers[1]);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
};

// Reports x_without_history: the loop's time with pages kept over its time with rollback off.
void BM_CountingLoopWithHistory(benchmark::State& state) {
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr});
  CountingLoop with(platform, true), without(platform, false);
  for (auto _ : state)
    with.run();
  double on = 1e18, off = 1e18;
  for (int round = 0; round < 3; ++round) {
    on = std::min(on, with.run());
    off = std::min(off, without.run());
  }
  state.counters["x_without_history"] = on / off;
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_CountingLoopWithHistory)->Unit(benchmark::kMillisecond);

} // namespace
