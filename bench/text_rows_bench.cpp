// The text window's kernels against memcpy of the same bytes in the same run
// (x_memcpy): the window colour's tint over a 640 x 480 window, and a 26 x 26
// glyph cell blended into the screen and stored in the text layer, each with
// the blend-table form and the AVX2 form.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "memcpy_reference.h"
#include "text/text_rows.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kCell = 26;
constexpr size_t kScreenBytes = size_t(kWidth) * kHeight * 3;
constexpr size_t kCellBytes = size_t(kCell) * kCell * 3;

bool Runs(benchmark::State& state, BlendKernel kernel) {
  if (BlendKernelAvailable(kernel)) return true;
  state.SkipWithError("skipped: this processor lacks the kernel");
  return false;
}

std::vector<uint8_t> Noise(size_t n, int seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(n);
  for (uint8_t& b : bytes)
    b = uint8_t(random());
  return bytes;
}

// A glyph's coverage: blank margins, solid strokes and their edges.
std::vector<uint8_t> GlyphCoverage() {
  std::vector<uint8_t> coverage(size_t(kCell) * kCell, 0);
  for (int j = 3; j < kCell - 3; ++j)
    for (int i = 3; i < kCell - 3; ++i) {
      const bool stroke = (j % 7 < 2) || (i % 9 < 2);
      const bool edge = (j % 7 == 2) || (i % 9 == 2);
      coverage[size_t(j) * kCell + i] = stroke ? 255 : edge ? 96 : 0;
    }
  return coverage;
}

void BM_WindowTint(benchmark::State& state) {
  const BlendKernel kernel = BlendKernel(state.range(0));
  if (!Runs(state, kernel)) return;
  std::vector<uint8_t> screen = Noise(kScreenBytes, 1);
  RunAgainstMemcpy(state, kScreenBytes, [&] {
    TintRect(kernel, screen.data(), ptrdiff_t(kWidth) * 3, kHeight, kWidth, 0x999999);
  });
}
BENCHMARK(BM_WindowTint)->Arg(int(BlendKernel::Table))->Arg(int(BlendKernel::Avx2));

void BM_GlyphCellBlend(benchmark::State& state) {
  const BlendKernel kernel = BlendKernel(state.range(0));
  if (!Runs(state, kernel)) return;
  std::vector<uint8_t> screen = Noise(kScreenBytes, 2);
  const std::vector<uint8_t> coverage = GlyphCoverage();
  RunAgainstMemcpy(state, kCellBytes, [&] {
    BlendCoverageRect(kernel, screen.data() + 3 * 100, ptrdiff_t(kWidth) * 3, coverage.data(), kCell, kCell,
                      kCell, true, true, 0xFFFFFF);
  });
}
BENCHMARK(BM_GlyphCellBlend)->Arg(int(BlendKernel::Table))->Arg(int(BlendKernel::Avx2));

void BM_GlyphCellStore(benchmark::State& state) {
  const BlendKernel kernel = BlendKernel(state.range(0));
  if (!Runs(state, kernel)) return;
  std::vector<uint8_t> layer(kScreenBytes), map(size_t(kWidth) * kHeight);
  const std::vector<uint8_t> coverage = GlyphCoverage();
  RunAgainstMemcpy(state, kCellBytes, [&] {
    StoreCoverageRect(kernel, layer.data() + 3 * 100, ptrdiff_t(kWidth) * 3, map.data() + 100, kWidth,
                      coverage.data(), kCell, kCell, kCell, 0xFFFFFF);
  });
}
BENCHMARK(BM_GlyphCellStore)->Arg(int(BlendKernel::Table))->Arg(int(BlendKernel::Avx2));

} // namespace
