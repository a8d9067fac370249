// Pages skipped with Ctrl held: a game of 2 000 pages (two text lines each, a
// click wait and a page wait) played through by the whole engine, headless
// and in a window. The figure is the time per page: the run of 2 000 pages
// less the run of the same game with no pages, both in the same process, so
// start-up and the end of the run fall out. The reference is memcpy of one
// 640 x 480 screen (x_memcpy_screen), timed in the same run.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_display.h"
#include "bench/bench_scratch.h"
#include "core/engine.h"
#include "core/main_loop.h"
#include "memcpy_reference.h"
#include "platform/encoding.h"
#include "platform/headless/headless_platform.h"
#include "platform/process.h"
#include "platform/sdl/sdl_platform.h"

namespace {

constexpr int kPages = 2000;
constexpr size_t kScreenBytes = size_t(640) * 480 * 3;

// The game: each page a line that ends in a click wait and one that ends in a page wait.
std::string PageGame(int pages) {
  return "*define\ngame\n*start\nmov %0,0\nif %0>=" + std::to_string(pages) +
         " goto *done\n*page\n"
         "春の野に出でて若菜を摘む人の袖に降る雪の白さよ、と歌った。@\n"
         "遠い山の端に月が昇り、川の面に光が揺れていた。\\\n"
         "inc %0\nif %0<" +
         std::to_string(pages) + " goto *page\n*done\nend\n";
}

// A game folder of its own with runtime and settings folders beside it, so
// that the runs touch nothing of the user's and take no lock another run holds.
struct SkipGame {
  BenchScratchFolder scratch;
  std::string folder;
  explicit SkipGame(int pages) {
    if (scratch.path.empty()) return;
    folder = scratch.path + "game/";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(scratch.path + "runtime");
    std::filesystem::create_directories(scratch.path + "config");
    setenv("XDG_RUNTIME_DIR", (scratch.path + "runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch.path + "config").c_str(), 1);
    std::ofstream(folder + "0.txt", std::ios::binary) << Utf8ToCp932(PageGame(pages));
  }
};

std::vector<InputEvent> CtrlHeld() {
  std::vector<InputEvent> events;
  std::string error;
  ParseInputScript("0 ctrl on\n", events, error);
  return events;
}

// Wall nanoseconds of one headless run of the game with Ctrl held from the start.
double HeadlessRunNs(int pages) {
  SkipGame game(pages);
  HeadlessOptions options{false, 60000, nullptr};
  options.skipUnseenFrames = true; // as the orvn program runs headless
  HeadlessPlatform platform(options);
  platform.setInput(CtrlHeld());
  auto engine = std::make_unique<Engine>(platform);
  engine->life.gameFolder = game.folder;
  engine->life.instanceScope = GameFolderScope(game.folder);
  const auto start = std::chrono::steady_clock::now();
  const EndReason reason = RunEngine(*engine);
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  if (reason != EndReason::End) return -1;
  return took.count();
}

// The SDL window with Ctrl held down on it, as a player holding the key.
class CtrlHeldSdl : public SdlPlatform {
public:
  using SdlPlatform::SdlPlatform;
  bool keyDown(int32_t key) override { return key == kKeyControl || SdlPlatform::keyDown(key); }
  bool isForeground() override { return true; }
};

double WindowedRunNs(int pages) {
  SkipGame game(pages);
  CtrlHeldSdl platform(SdlOptions{1, nullptr});
  if (!platform.ok()) return -1;
  auto engine = std::make_unique<Engine>(platform);
  engine->life.gameFolder = game.folder;
  const auto start = std::chrono::steady_clock::now();
  const EndReason reason = RunEngine(*engine);
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  if (reason != EndReason::End) return -1;
  return took.count();
}

template <typename Run> void SkipPages(benchmark::State& state, Run run) {
  const double memcpyNs = MemcpyNanoseconds(kScreenBytes);
  double pagesNs = 0, emptyNs = 0;
  for (auto _ : state) {
    const double full = run(kPages), empty = run(0);
    if (full < 0 || empty < 0) {
      state.SkipWithError("the game did not run to its end");
      return;
    }
    pagesNs += full;
    emptyNs += empty;
  }
  const double perPage = (pagesNs - emptyNs) / double(state.iterations()) / kPages;
  state.counters["page_us"] = perPage / 1000;
  state.counters["start_ms"] = emptyNs / double(state.iterations()) / 1e6;
  state.counters["x_memcpy_screen"] = perPage / memcpyNs;
}

void BM_SkipPagesHeadless(benchmark::State& state) { SkipPages(state, HeadlessRunNs); }
BENCHMARK(BM_SkipPagesHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SkipPagesWindowed(benchmark::State& state) {
  BenchDisplay display;
  if (!display.ready()) {
    state.SkipWithError(("skipped: " + display.problem()).c_str());
    return;
  }
  state.SetLabel(display.description());
  SkipPages(state, WindowedRunNs);
}
BENCHMARK(BM_SkipPagesWindowed)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
