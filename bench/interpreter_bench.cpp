// The interpreter step: a counting loop in a script on the headless backend,
// against the same loop in Lua when it is installed, and the same script in a
// real window (the SDL backend), against the headless loop timed in the same
// run (x_headless).
//
// A repeatable figure: the instructions of one pass of the loop (4 statements).
//   valgrind --tool=callgrind --toggle-collect='InterpreterStep(Engine&)'
//     build/bench/orvn_bench --benchmark_filter=BM_ScriptCountingLoop --benchmark_min_time=0.001
// (one command line) runs a single benchmark iteration, which under callgrind outlasts the
// minimum time, so the collected count divided by 100000 is the figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bench/bench_display.h"
#include "core/engine.h"
#include "core/interpreter.h"
#include "core/script.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"

#ifdef ORVN_BENCH_LUA
#include <lua5.4/lauxlib.h>
#include <lua5.4/lualib.h>
#endif

namespace {

constexpr int kIterations = 100000;

// An engine in run mode on the counting loop, run once per call of run().
struct CountingLoop {
  std::unique_ptr<Engine> engine;
  int32_t done = 0;

  explicit CountingLoop(Platform& platform) : engine(std::make_unique<Engine>(platform)) {
    SetScriptText(engine->script,
                  "*start\nmov %0,0\n*loop\nadd %0,1\nif %0<100000 goto *loop\nmov %1,%0\n*done\n");
    ScanLabels(*engine);
    engine->interp.mode = RunMode::Run;
    done = engine->script.labels[engine->script.labelIndex.find("done")->second].position;
  }
  void run() {
    JumpToLabel(*engine, "start");
    while (engine->script.cursor != done) InterpreterStep(*engine);
    benchmark::DoNotOptimize(engine->vars.numbers[1]);
  }
};

// Nanoseconds of one headless counting loop, the best of several rounds.
double HeadlessLoopNanoseconds() {
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr});
  CountingLoop loop(platform);
  double best = 1e18;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    loop.run();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

void BM_ScriptCountingLoop(benchmark::State& state) {
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr});
  CountingLoop loop(platform);
  for (auto _ : state) loop.run();
  state.SetItemsProcessed(state.iterations() * kIterations);
}
BENCHMARK(BM_ScriptCountingLoop)->Unit(benchmark::kMillisecond);

// The same loop while a shown window waits for its turns.
void BM_ScriptCountingLoopWindowed(benchmark::State& state) {
  BenchDisplay display;
  if (!display.ready()) {
    state.SkipWithError(("skipped: " + display.problem()).c_str());
    return;
  }
  SdlPlatform platform(SdlOptions{1, nullptr});
  if (!platform.ok()) {
    state.SkipWithError("skipped: SDL's video did not start on this display");
    return;
  }
  platform.createWindow(640, 480);
  platform.showWindow();
  state.SetLabel(display.description());
  CountingLoop loop(platform);
  const double headlessNs = HeadlessLoopNanoseconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) loop.run();
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  state.SetItemsProcessed(state.iterations() * kIterations);
  state.counters["headless_ms"] = headlessNs / 1e6;
  state.counters["x_headless"] = took.count() / double(state.iterations()) / headlessNs;
}
BENCHMARK(BM_ScriptCountingLoopWindowed)->Unit(benchmark::kMillisecond);

#ifdef ORVN_BENCH_LUA
void BM_LuaCountingLoop(benchmark::State& state) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  const char* code = "local i = 0 while i < 100000 do i = i + 1 end return i";
  for (auto _ : state) {
    luaL_dostring(lua, code);
    benchmark::DoNotOptimize(lua_tointeger(lua, -1));
    lua_pop(lua, 1);
  }
  lua_close(lua);
  state.SetItemsProcessed(state.iterations() * kIterations);
}
BENCHMARK(BM_LuaCountingLoop)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
