// Video playback: decoding, scaling and presenting one second of a 640x480
// video (25 pictures, MPEG-1 with a picture standing alone every 12, and
// MJPEG) on the headless window. Reported as cpu_of_realtime (the share of
// one core that real-time playback costs) and as x_memcpy, against memcpy of
// the second's 25 picture bytes (640 x 480 x 3 each), measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "bench/bench_scratch.h"
#include "bench/memcpy_reference.h"
#include "platform/headless/headless_platform.h"
#include "sound/video_decoder.h"
#include "tests/support/video_files.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPictures = 25;

// A moving square over a gradient: every picture differs from the last.
uint32_t MovingSquare(int n, int x, int y) {
  const int left = 20 + n * 20;
  if (x >= left && x < left + 120 && y >= 180 && y < 300) return 0xFFD040;
  return (uint32_t(x * 255 / kWidth) << 16) | (uint32_t(y * 255 / kHeight) << 8) | uint32_t(40 + n * 8);
}

void BM_VideoOneSecond(benchmark::State& state, TestVideoFormat format) {
  BenchScratchFolder scratch;
  if (scratch.path.empty()) {
    state.SkipWithError("skipped: no scratch folder");
    return;
  }
  TestVideoSpec spec;
  spec.format = format;
  spec.width = kWidth;
  spec.height = kHeight;
  spec.pictures = kPictures;
  spec.picturesPerSecond = kPictures;
  spec.gopSize = 12;
  spec.bitRate = 1500000;
  spec.tone = false;
  const std::string path = scratch.path + (format == TestVideoFormat::Mpeg1 ? "v.mpg" : "v.avi");
  const std::string error = WriteVideoFile(path, spec, MovingSquare);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  HeadlessPlatform platform(HeadlessOptions{false, 60000, nullptr, nullptr});
  platform.createWindow(kWidth, kHeight);
  const double memcpyNs = MemcpyNanoseconds(size_t(kWidth) * kHeight * 3) * kPictures;
  double totalNs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    VideoOpenResult opened = OpenVideoDecoder(path, kWidth, kHeight);
    if (!opened.decoder) {
      state.SkipWithError("the video did not open");
      return;
    }
    int shown = 0;
    for (uint32_t ms = 0; ms < 1000; ms += 1000 / kPictures)
      if (AdvanceVideo(*opened.decoder, ms)) {
        platform.presentVideoFrame(VideoPicture(*opened.decoder));
        ++shown;
      }
    benchmark::DoNotOptimize(shown);
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (shown != kPictures) {
      state.SkipWithError("not every picture was shown");
      return;
    }
  }
  const double perSecondNs = totalNs / static_cast<double>(state.iterations());
  state.counters["cpu_of_realtime"] = perSecondNs / 1e9;
  state.counters["x_memcpy"] = perSecondNs / memcpyNs;
}
BENCHMARK_CAPTURE(BM_VideoOneSecond, mpeg1, TestVideoFormat::Mpeg1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VideoOneSecond, mjpeg, TestVideoFormat::MjpegAvi)->Unit(benchmark::kMillisecond);

} // namespace
