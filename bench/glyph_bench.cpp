// Characters of the text window drawn per second at the default 26 x 26 cell:
// cold (each character rendered on first use), rendered ahead in a wait's
// idle time, and cached (only the blend).
// Each figure carries the ratio to memcpy of the cell's bytes (26 x 26 x 3)
// timed in the same run, and the time a full 23 x 16 page takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/script.h"
#include "graphics/screen.h"
#include "memcpy_reference.h"
#include "platform/encoding.h"
#include "platform/headless/headless_platform.h"
#include "text/draw_glyph.h"
#include "text/glyph_ahead.h"

namespace {

constexpr int kCell = 26, kColumns = 23, kRows = 16;
constexpr size_t kCellBytes = size_t(kCell) * kCell * 3;

struct TextBench {
  HeadlessPlatform platform{HeadlessOptions{false, 60000, nullptr}};
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(platform);
  std::string characters; // CP932 two-byte characters: a page of kana and kanji
  TextBench() {
    Engine& e = *engine;
    e.window.screenWidth = 640;
    e.window.screenHeight = 480;
    CreateScreenSurfaces(e);
    CreateLayerSurfaces(e);
    ClearScreenSurfaces(e);
    e.fonts.userFont = e.fonts.currentFont = Utf8ToCp932("ＭＳ ゴシック");
    ResetTextDefaults(e);
    // Every two-byte code of the first kanji rows: more distinct characters than a page.
    for (int lead = 0x88; lead <= 0x9F && characters.size() < 2 * 4000; ++lead)
      for (int trail = 0x9F; trail <= 0xFC; ++trail) {
        characters += char(lead);
        characters += char(trail);
      }
    SelectTextFont(e);
  }
  // One page: 23 x 16 characters from offset, laid out as the window does.
  void page(size_t offset) {
    Engine& e = *engine;
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kColumns; ++col) {
        const size_t at = (offset + size_t(row * kColumns + col) * 2) % characters.size();
        DrawGlyph(e, uint8_t(characters[at]), uint8_t(characters[at + 1]), 8 + col * 26, 16 + row * 28,
                  0xFFFFFF);
      }
  }
};

using Clock = std::chrono::steady_clock;

// Characters per second, microseconds per page, and the time of one character
// as a multiple of memcpy of the cell's bytes.
void Report(benchmark::State& state, double drawNs, double memcpyNs) {
  const double characters = double(state.iterations()) * kColumns * kRows;
  state.counters["chars_per_s"] = characters / (drawNs * 1e-9);
  state.counters["page_us"] = drawNs / double(state.iterations()) / 1000;
  state.counters["x_memcpy_cell"] = drawNs / characters / memcpyNs;
}

// Each page uses characters not drawn before: every character is rendered.
void BM_GlyphPageCold(benchmark::State& state) {
  TextBench bench;
  const double memcpyNs = MemcpyNanoseconds(kCellBytes);
  size_t offset = 0;
  double drawNs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench.engine->textGlyphs.cache.offsets.clear();
    bench.engine->textGlyphs.cache.bytes.clear();
    state.ResumeTiming();
    const auto start = Clock::now();
    bench.page(offset);
    drawNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    offset += size_t(kColumns) * kRows * 2;
  }
  Report(state, drawNs, memcpyNs);
}
BENCHMARK(BM_GlyphPageCold)->Unit(benchmark::kMicrosecond);

// A page of new characters after a wait rendered them ahead (RenderGlyphsAhead
// in the wait's idle time): only the drawing is timed; idle_ms is the
// rendering the wait did for it.
void BM_GlyphPageRenderedAhead(benchmark::State& state) {
  TextBench bench;
  const double memcpyNs = MemcpyNanoseconds(kCellBytes);
  Engine& e = *bench.engine;
  SetScriptText(e.script, bench.characters);
  size_t offset = 0;
  uint64_t missed = 0;
  double drawNs = 0, idleNs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e.textGlyphs.cache.offsets.clear();
    e.textGlyphs.cache.bytes.clear();
    e.script.cursor = int32_t(offset % bench.characters.size());
    const auto idle = Clock::now();
    RenderGlyphsAhead(e, 1000000, kColumns * kRows);
    idleNs += std::chrono::duration<double, std::nano>(Clock::now() - idle).count();
    const uint64_t renderedBefore = e.textGlyphs.cache.rendered;
    state.ResumeTiming();
    const auto start = Clock::now();
    bench.page(offset);
    drawNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    missed += e.textGlyphs.cache.rendered - renderedBefore;
    // Whole pages of the text, none running past its end.
    const size_t pageBytes = size_t(kColumns) * kRows * 2;
    offset = (offset + pageBytes) % (bench.characters.size() / pageBytes * pageBytes);
  }
  Report(state, drawNs, memcpyNs);
  // Characters the page had to render itself (none, when the wait rendered them all).
  state.counters["missed_per_page"] = double(missed) / double(state.iterations());
  state.counters["idle_ms"] = idleNs / double(state.iterations()) / 1e6;
}
BENCHMARK(BM_GlyphPageRenderedAhead)->Unit(benchmark::kMicrosecond);

// The same page again and again: every character comes from the cache.
void BM_GlyphPageCached(benchmark::State& state) {
  TextBench bench;
  const double memcpyNs = MemcpyNanoseconds(kCellBytes);
  bench.page(0);
  const auto start = Clock::now();
  for (auto _ : state)
    bench.page(0);
  Report(state, std::chrono::duration<double, std::nano>(Clock::now() - start).count(), memcpyNs);
}
BENCHMARK(BM_GlyphPageCached)->Unit(benchmark::kMicrosecond);

// The reference: memcpy of one cell's bytes, as many times as a page has characters.
void BM_GlyphPageMemcpyReference(benchmark::State& state) {
  std::vector<uint8_t> from(kCellBytes, 1), to(kCellBytes, 2);
  for (auto _ : state) {
    for (int i = 0; i < kColumns * kRows; ++i) {
      std::memcpy(to.data(), from.data(), kCellBytes);
      benchmark::ClobberMemory();
    }
  }
  state.counters["chars_per_s"] =
      benchmark::Counter(double(state.iterations()) * kColumns * kRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlyphPageMemcpyReference)->Unit(benchmark::kMicrosecond);

} // namespace
