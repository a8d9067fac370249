// Save points: the counting loop `for %0=1 to 1000000 / add %1,%0 / next` on
// an empty page with save points on (every statement is one) against the same
// loop after saveoff, in the same run, so that their ratio is what save points
// cost; and one full state block written by TakeSnapshotNow against a memcpy
// of the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "core/engine.h"
#include "core/interpreter.h"
#include "core/script.h"
#include "persist/save_state.h"
#include "platform/headless/headless_platform.h"

namespace {

struct SavePointLoop {
  std::unique_ptr<Engine> engine;
  int32_t done = 0;

  SavePointLoop(Platform& platform, bool savePoints) : engine(std::make_unique<Engine>(platform)) {
    SetScriptText(engine->script, "*start\nfor %0=1 to 1000000\nadd %1,%0\nnext\n*done\n");
    ScanLabels(*engine);
    engine->interp.mode = RunMode::Run;
    engine->saves.saveEnabled = savePoints;
    done = engine->script.labels[engine->script.labelIndex.find("done")->second].position;
  }
  void run() {
    JumpToLabel(*engine, "start");
    while (engine->script.cursor != done)
      InterpreterStep(*engine);
    benchmark::DoNotOptimize(engine->vars.numbers[1]);
  }
};

double LoopNanoseconds(SavePointLoop& loop) {
  double best = 1e18;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    loop.run();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

// Reports x_without_save_points: the time with save points over the time without.
void BM_CountingLoopWithSavePoints(benchmark::State& state) {
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr});
  SavePointLoop with(platform, true), without(platform, false);
  for (auto _ : state)
    with.run();
  const double on = LoopNanoseconds(with), off = LoopNanoseconds(without);
  state.counters["x_without_save_points"] = on / off;
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_CountingLoopWithSavePoints)->Unit(benchmark::kMillisecond);

// One state block written in full (what a save point before a text line or
// a waiting command costs), against copying as many bytes.
void BM_FullSnapshot(benchmark::State& state) {
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr});
  Engine engine(platform);
  SetScriptText(engine.script, "*start\nend\n");
  ScanLabels(engine);
  for (int n = 0; n < 200; ++n)
    engine.vars.strings[size_t(n)] = "text of a variable";
  TakeSnapshotNow(engine);
  const size_t bytes = engine.saves.stream.position;
  std::vector<uint8_t> source(engine.saves.snapshot.begin(), engine.saves.snapshot.begin() + long(bytes));
  std::vector<uint8_t> target(bytes);
  double copyNs = 1e18;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 1000; ++k) {
      std::memcpy(target.data(), source.data(), bytes);
      benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    copyNs = std::min(copyNs, took.count() / 1000);
  }
  for (auto _ : state) {
    TakeSnapshotNow(engine);
    benchmark::DoNotOptimize(engine.saves.snapshot.data());
  }
  state.counters["bytes"] = double(bytes);
  state.counters["memcpy_ns"] = copyNs;
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_FullSnapshot);

} // namespace
