// Decoding speed of archive entries: LZSS and SPB against zlib's inflate of
// the same original bytes, measured in the same run. The counter
// "vs_zlib" is the decoder's speed divided by inflate's (above 1: faster).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/bmp.h"
#include "graphics/lzss.h"
#include "graphics/spb.h"
#include "tools/lzss_encoder.h"
#include "tools/spb_encoder.h"

namespace {

// A picture like a game's background: a sky gradient, flat shapes with soft
// edges, and a little sensor noise.
DibBitmap ScenePicture(int width, int height) {
  DibBitmap b;
  CreateDibBitmap(b, width, height, 24);
  // A fixed seed gives the same pixels in each run, so sizes and speeds can be compared between
  // runs.
  std::mt19937 random(42);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // y counts from the top. Halfway down, at y = 300 of 600, the sky is r 140, g 180, bl 210.
      // The shapes below overwrite it in turn, so a later one covers an earlier one.
      double r = 90 + 100.0 * y / height, g = 140 + 80.0 * y / height, bl = 230 - 40.0 * y / height;
      const double dx = x - width * 0.3, dy = y - height * 0.6;
      // Comparing squares saves a root. At 800x600 the disc is centred on (240, 360) with radius
      // 120.
      if (dx * dx + dy * dy < (height * 0.2) * (height * 0.2)) r = 200, g = 60, bl = 40;
      if (y > height * 0.75) r = 60 + 20 * std::sin(x * 0.05), g = 120, bl = 50;
      if (x > width * 0.6 && x < width * 0.8 && y > height * 0.3) r = g = bl = 180 + 0.05 * x;
      // From -2 to 2, the same for the three channels of a pixel. It breaks up the flat areas,
      // which would otherwise compress far too well.
      const int noise = int(random() % 5) - 2;
      // Rows are stored bottom-up: y = 0 goes to row 599 of 600. Stepping by stride allows for
      // padding at the row ends.
      uint8_t* p = b.pixels.data() + size_t(height - 1 - y) * b.stride + 3 * x;
      // Bytes go in the order blue, green, red. The clamp matters for wide pictures, where the
      // grey stripe passes 255 beyond x = 1500.
      p[0] = uint8_t(std::clamp(bl + noise, 0.0, 255.0));
      p[1] = uint8_t(std::clamp(g + noise, 0.0, 255.0));
      p[2] = uint8_t(std::clamp(r + noise, 0.0, 255.0));
    }
  return b;
}

// Each template takes exactly one int, and the 8 in the random choice must match the number of
// templates.
std::vector<uint8_t> ScriptText(size_t size) {
  std::mt19937 random(7);
  const char* lines[] = {"*scene_%d\n",
                         "bg \"bg\\\\sky%02d.bmp\",2\n",
                         "mov %%%d,1\n",
                         "「……これは、%d番目の台詞です。」@\n",
                         "ld c,\":a;chara\\\\girl%d.bmp\",1\n",
                         "if %%%d == 1 goto *branch\n",
                         "dwave 0,\"voice\\\\v%05d.wav\"\n",
                         ";comment %d\n"};
  std::string text;
  char line[128];
  while (text.size() < size) {
    std::snprintf(line, sizeof line, lines[random() % 8], int(random() % 100));
    text += line;
  }
  // The cut may fall inside a line or a multibyte character, which is harmless since the coders
  // see plain bytes.
  text.resize(size);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Makes 16-bit samples, low byte first: v = 1000 is stored as E8 03. The sum peaks below 11200,
// well inside the 16-bit range. With an odd size the last byte stays 0.
std::vector<uint8_t> ToneSamples(size_t size) {
  std::vector<uint8_t> pcm(size);
  std::mt19937 random(3);
  for (size_t i = 0; i + 1 < size; i += 2) {
    const int v = int(8000 * std::sin(i * 0.01) + 3000 * std::sin(i * 0.137) + int(random() % 200));
    pcm[i] = uint8_t(v);
    pcm[i + 1] = uint8_t(v >> 8);
  }
  return pcm;
}

struct Data {
  std::vector<uint8_t> original;
  std::vector<uint8_t> lzss;
  std::vector<uint8_t> spb;  // pictures only
  std::vector<uint8_t> zlib;
};

// picture, when given, must be the one original was made from, as the SPB result is later compared
// with those bytes.
Data Prepare(std::vector<uint8_t> original, const DibBitmap* picture) {
  Data d;
  // From here on only d.original may be read, because the parameter has been moved from.
  d.original = std::move(original);
  d.lzss = CompressLzss(d.original.data(), d.original.size());
  if (picture) d.spb = EncodeSpb(*picture);
  // The buffer starts at zlib's worst case. compress2 then puts the real length in size, and the
  // resize below trims to it; without that trim zlib_ratio would count unused bytes.
  uLongf size = compressBound(uLong(d.original.size()));
  d.zlib.resize(size);
  compress2(d.zlib.data(), &size, d.original.data(), uLong(d.original.size()), Z_DEFAULT_COMPRESSION);
  d.zlib.resize(size);
  return d;
}

std::vector<uint8_t> BmpBytes(const DibBitmap& picture) {
  std::vector<uint8_t> bytes;
  SaveBmpMemory(picture, bytes);
  return bytes;
}

// Built once, on the first call, and shared by all the benchmarks. Callers fetch it before their
// timed loop, so the encoding is not measured. which must be 0 to 2.
const Data& Dataset(int which) {
  static const DibBitmap scene = ScenePicture(800, 600);
  static const Data sets[] = {
      Prepare(BmpBytes(scene), &scene),
      Prepare(ScriptText(2 << 20), nullptr),
      Prepare(ToneSamples(2 << 20), nullptr),
  };
  return sets[which];
}

// In the order of the sets in Dataset, since one index selects both.
const char* kNames[] = {"picture_800x600", "script_text_2MiB", "pcm_tone_2MiB"};

// out must already have the size of the original. A failed or short inflate aborts, as a speed
// ratio against it would mean nothing.
void Inflate(const Data& d, std::vector<uint8_t>& out) {
  uLongf size = uLongf(out.size());
  if (uncompress(out.data(), &size, d.zlib.data(), uLong(d.zlib.size())) != Z_OK || size != out.size())
    std::abort();
}

// Seconds per call of f, over at least a quarter of a second.
template <typename F>
double SecondsPerCall(F f) {
  using Clock = std::chrono::steady_clock;
  // One untimed call first, so that cold caches and first allocations do not count.
  f();
  size_t calls = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  // Runs f at least once and checks the clock after each call. A call of 100 ms is made three
  // times, and the 0.3 s are divided by 3.
  do {
    f();
    ++calls;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < 0.25);
  return elapsed / double(calls);
}

void BM_LzssDecode(benchmark::State& state) {
  const Data& d = Dataset(int(state.range(0)));
  std::vector<uint8_t> out(d.original.size());
  for (auto _ : state) {
    ExpandLzssToMemory(d.lzss.data(), d.lzss.size(), out.data(), out.size());
    // Keeps the compiler from dropping a decode whose result is not read inside the loop.
    benchmark::DoNotOptimize(out.data());
  }
  // Compared after the loop, outside the timing, and before Inflate overwrites out below.
  if (out != d.original) state.SkipWithError("LZSS output differs");
  // Counts decoded bytes, not compressed ones, so rates of different formats can be compared.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
  const double lzss =
      SecondsPerCall([&] { ExpandLzssToMemory(d.lzss.data(), d.lzss.size(), out.data(), out.size()); });
  const double zlib = SecondsPerCall([&] { Inflate(d, out); });
  // These are times, so the quotient is turned round: 2 ms for zlib and 1 ms for LZSS give 2,
  // twice as fast.
  state.counters["vs_zlib"] = zlib / lzss;
  state.counters["lzss_ratio"] = double(d.lzss.size()) / double(d.original.size());
  state.counters["zlib_ratio"] = double(d.zlib.size()) / double(d.original.size());
  state.SetLabel(kNames[state.range(0)]);
}

// Uses set 0 alone, the only one with SPB data.
void BM_SpbDecode(benchmark::State& state) {
  const Data& d = Dataset(0);
  DibBitmap picture;
  for (auto _ : state) {
    DecodeSpb(d.spb.data(), d.spb.size(), picture);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
  // The original is a whole BMP file, so its 54 header bytes (14 and 40) are skipped. DecodeSpb
  // must deliver the rows in the file's order and padding for this to match.
  if (std::memcmp(picture.pixels.data(), d.original.data() + 54, picture.pixels.size()) != 0)
    state.SkipWithError("SPB output differs");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(picture.pixels.size()));
  std::vector<uint8_t> out(d.original.size());
  const double spb = SecondsPerCall([&] { DecodeSpb(d.spb.data(), d.spb.size(), picture); });
  // Inflate also restores the header, 54 bytes on top of 1440000 bytes of pixels, too few to shift
  // the ratio.
  const double zlib = SecondsPerCall([&] { Inflate(d, out); });
  state.counters["vs_zlib"] = zlib / spb;
  state.counters["spb_ratio"] = double(d.spb.size()) / double(d.original.size());
  state.counters["zlib_ratio"] = double(d.zlib.size()) / double(d.original.size());
  state.SetLabel(kNames[0]);
}

void BM_ZlibInflate(benchmark::State& state) {
  const Data& d = Dataset(int(state.range(0)));
  std::vector<uint8_t> out(d.original.size());
  for (auto _ : state) {
    Inflate(d, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
  state.SetLabel(kNames[state.range(0)]);
}

}  // namespace

// The ranges cover the indices of Dataset; a new set needs a wider range here and a name in
// kNames.
BENCHMARK(BM_LzssDecode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpbDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibInflate)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
