// The interpreter step: a counting loop in a script, against the same loop in
// Lua when it is installed (a reference measured in the same run).
//
// A repeatable figure: the instructions of one pass of the loop (4 statements).
//   valgrind --tool=callgrind --toggle-collect='InterpreterStep(Engine&)'
//     build/bench/orvn_bench --benchmark_filter=BM_ScriptCountingLoop --benchmark_min_time=0.001
// (one command line) runs a single benchmark iteration, which under callgrind outlasts the
// minimum time, so the collected count divided by 100000 is the figure.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/engine.h"
#include "core/interpreter.h"
#include "core/script.h"
#include "platform/headless/headless_platform.h"

#ifdef ORVN_BENCH_LUA
#include <lua5.4/lauxlib.h>
#include <lua5.4/lualib.h>
#endif

namespace {

constexpr int kIterations = 100000;

void BM_ScriptCountingLoop(benchmark::State& state) {
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr});
  auto engine = std::make_unique<Engine>(platform);
  SetScriptText(engine->script,
                "*start\nmov %0,0\n*loop\nadd %0,1\nif %0<100000 goto *loop\nmov %1,%0\n*done\n");
  ScanLabels(*engine);
  engine->interp.mode = RunMode::Run;
  const int32_t done = engine->script.labels[engine->script.labelIndex.find("done")->second].position;
  for (auto _ : state) {
    JumpToLabel(*engine, "start");
    while (engine->script.cursor != done) InterpreterStep(*engine);
    benchmark::DoNotOptimize(engine->vars.numbers[1]);
  }
  state.SetItemsProcessed(state.iterations() * kIterations);
}
BENCHMARK(BM_ScriptCountingLoop)->Unit(benchmark::kMillisecond);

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
