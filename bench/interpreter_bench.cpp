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
#include <iterator>
#include <memory>
#include <string>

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

// --- statement loops against the same loops in Lua, timed in the same run ----------------------
//
// Each script runs on the headless backend in run mode with save points on (the page is empty, so
// every statement is a save point as in a game between text lines). x_lua is the script's time
// over Lua's for the same loop, both the best of the benchmark's repetitions within the run.

struct ScriptLoop {
  const char* name;
  const char* script;  // from *start to *done
  const char* lua;     // the same loop, returning a value
  const char* setUp;   // statements run once in define mode before timing, or nullptr
};

constexpr int kLoopPasses = 100000;

const ScriptLoop kScriptLoops[] = {
    {"for_add_next", "*start\nmov %1,0\nfor %0=1 to 100000\nadd %1,%0\nnext\n*done\n",
     "local s = 0 for i = 1, 100000 do s = s + i end return s", nullptr},
    {"inc_if_goto", "*start\nmov %0,0\n*loop\ninc %0\nif %0<100000 goto *loop\n*done\n",
     "local i = 0 ::loop:: i = i + 1 if i < 100000 then goto loop end return i", nullptr},
    {"string_mov_add",
     "*start\nmov %0,0\n*loop\nmov $0,\"abc\"\nadd $0,$1\ninc %0\nif %0<100000 goto *loop\n*done\n",
     "local t = 'defgh' local s local i = 0 ::loop:: s = 'abc' s = s .. t i = i + 1 "
     "if i < 100000 then goto loop end return #s",
     "mov $1,\"defgh\""},
    {"array_read",
     "*start\nmov %0,0\n*loop\nmov %2,?0[%1]\nadd %3,%2\ninc %0\nif %0<100000 goto *loop\n*done\n",
     "local a = {} for k = 0, 10 do a[k] = k end local i, s, j = 0, 0, 3 ::loop:: local v = a[j] s = s + v "
     "i = i + 1 if i < 100000 then goto loop end return s",
     "dim ?0[10]\nmov %1,3\nmov ?0[3],7"},
};

struct LoopEngine {
  std::unique_ptr<Engine> engine;
  int32_t done = 0;

  LoopEngine(Platform& platform, const ScriptLoop& loop) : engine(std::make_unique<Engine>(platform)) {
    std::string text = loop.script;
    if (loop.setUp) text = std::string("*setup\n") + loop.setUp + "\n*setupdone\n" + text;
    SetScriptText(engine->script, text);
    ScanLabels(*engine);
    done = Position("done");
    if (loop.setUp) {  // in define mode, where dim belongs
      engine->interp.mode = RunMode::Define;
      JumpToLabel(*engine, "setup");
      const int32_t setUpDone = Position("setupdone");
      while (engine->script.cursor != setUpDone) InterpreterStep(*engine);
    }
    engine->interp.mode = RunMode::Run;
  }
  int32_t Position(const char* label) const {
    return engine->script.labels[engine->script.labelIndex.find(label)->second].position;
  }
  void run() {
    JumpToLabel(*engine, "start");
    while (engine->script.cursor != done) InterpreterStep(*engine);
    benchmark::DoNotOptimize(engine->vars.numbers[1]);
  }
};

#ifdef ORVN_BENCH_LUA
// Nanoseconds of one run of the Lua loop, the best of several.
double LuaLoopNanoseconds(const char* code) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  double best = 1e18;
  for (int round = 0; round < 9; ++round) {
    const auto start = std::chrono::steady_clock::now();
    luaL_dostring(lua, code);
    benchmark::DoNotOptimize(lua_tointeger(lua, -1));
    lua_pop(lua, 1);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  lua_close(lua);
  return best;
}
#endif

void BM_ScriptLoop(benchmark::State& state) {
  const ScriptLoop& loop = kScriptLoops[state.range(0)];
  state.SetLabel(loop.name);
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr});
  LoopEngine engine(platform, loop);
  double best = 1e18;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine.run();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  state.SetItemsProcessed(state.iterations() * kLoopPasses);
  state.counters["ns_per_pass"] = best / kLoopPasses;
#ifdef ORVN_BENCH_LUA
  const double lua = LuaLoopNanoseconds(loop.lua);
  state.counters["lua_ns_per_pass"] = lua / kLoopPasses;
  state.counters["x_lua"] = best / lua;
#endif
}
BENCHMARK(BM_ScriptLoop)->DenseRange(0, int(std::size(kScriptLoops)) - 1)->Unit(benchmark::kMillisecond);

}  // namespace
