// orvn-check on a 5 MB script: the whole check of a game folder (CheckGame), against the
// engine's own start on the same folder (the script loaded and its labels scanned), timed in
// the same run. The script mixes what games are made of: labels, jumps and calls, pictures,
// sounds, effects, choices and text lines, and every name it gives exists, so the check is clean.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_scratch.h"
#include "core/engine.h"
#include "platform/encoding.h"
#include "platform/headless/headless_platform.h"
#include "tools/script_check.h"

namespace {

constexpr size_t kScriptBytes = 5 * 1000 * 1000;

// A block of lines; every fifth one begins with a label (a script holds at most 5000).
std::string BlockOf(int n) {
  const std::string label = "*scene" + std::to_string(n / 5 * 5);
  return (n % 5 == 0 ? label : std::string(";")) +
         "\n"
         "bg \"bg.bmp\",2\n"
         "ld c,\":a;face.bmp\",3\n"
         "dwave 1,\"se\\\\boom.wav\"\n"
         "mov %10," +
         std::to_string(n) +
         ":add %10,1\n"
         "if %10 > 5 gosub *sub\n"
         "「春の野に出でて若菜を摘む人の袖に降る雪の白さよ」@\n"
         "遠い山の端に月が昇り、川の面に光が揺れていた。\\\n"
         "select \"進む\"," +
         label + ",\"戻る\",*start\n";
}

struct CheckedGame {
  BenchScratchFolder scratch;
  std::string folder;
  size_t bytes = 0;
  CheckedGame() {
    if (scratch.path.empty()) return;
    folder = scratch.path + "game/";
    std::filesystem::create_directories(folder + "se");
    for (const char* name : {"bg.bmp", "face.bmp", "se/boom.wav"})
      std::ofstream(folder + name) << "x";
    std::string script = "*define\neffect 2,10,500\neffect 3,2,300\ngame\n*start\n*sub\nreturn\n";
    for (int n = 0; script.size() < kScriptBytes; ++n)
      script += BlockOf(n);
    script += "end\n";
    const std::string sjis = Utf8ToCp932(script);
    bytes = sjis.size();
    std::ofstream(folder + "0.txt", std::ios::binary) << sjis;
  }
};

CheckedGame& Game() {
  static CheckedGame game;
  return game;
}

void BM_CheckGame_5MB(benchmark::State& state) {
  CheckedGame& game = Game();
  if (game.folder.empty()) return state.SkipWithError("no scratch folder");
  for (auto _ : state) {
    const std::vector<CheckProblem> problems = CheckGame(game.folder);
    if (!problems.empty()) return state.SkipWithError(FormatProblem(problems[0]).c_str());
    benchmark::DoNotOptimize(problems.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(game.bytes));
}
BENCHMARK(BM_CheckGame_5MB)->Unit(benchmark::kMillisecond);

// The reference: the engine's own start on the same folder reads and scans as much.
void BM_LoadScriptAndLabels_5MB_Reference(benchmark::State& state) {
  CheckedGame& game = Game();
  if (game.folder.empty()) return state.SkipWithError("no scratch folder");
  HeadlessOptions options;
  options.boxLog = nullptr;
  options.diagnostics = nullptr;
  HeadlessPlatform platform(options);
  for (auto _ : state) {
    Engine engine(platform);
    engine.life.gameFolder = game.folder;
    LoadScript(engine);
    ScanLabels(engine);
    benchmark::DoNotOptimize(engine.script.labels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(game.bytes));
}
BENCHMARK(BM_LoadScriptAndLabels_5MB_Reference)->Unit(benchmark::kMillisecond);

} // namespace
